/*
 * Keeps one process-wide plan that counts operations and makes a chosen call fail once, and a
 * separate count of live objects. Arm sets the plan, and Faulted, called at the start of each
 * operation, numbers the call and compares it with the plan. The atomics let unarmed calls go by
 * without the mutex.
 */
#include "platform/html/faults.h"

#include <array>
#include <mutex>
#include <string>

namespace vl::html {
namespace {

// Any is the last enumerator, so its value is the number of real operations and its own slot holds
// the combined count.
constexpr int kOpCount = int(Op::Any) + 1;

// Built from the same list as Op, so an operation's value is the index of its name.
constexpr std::array<std::string_view, kOpCount - 1> kNames = {
#define VL_HTML_OP_NAME(name, text) text,
    VL_HTML_OPERATIONS(VL_HTML_OP_NAME)
#undef VL_HTML_OP_NAME
};

struct Plan {
    // Set by the first Arm or ResetCounts: until a test asks for counts, no call is counted, so
    // that the check every operation makes first costs one load.
    std::atomic<bool> counting{false};
    std::array<std::atomic<long>, kOpCount> calls{};
    std::atomic<bool> armed{false};
    std::atomic<bool> fired{false};
    Op op = Op::Any;
    long k = 0;
    FaultMode mode = FaultMode::Fail;
    std::mutex mutex;  // guards op, k and mode while arming
};

Plan& ThePlan() {
    static Plan plan;
    return plan;
}

std::atomic<long> gLive{0};

}  // namespace

std::string_view OpName(Op op) {
    if (op == Op::Any) return "Any";
    return kNames.at(std::size_t(op));
}

std::optional<Op> OpFromName(std::string_view name) {
    for (std::size_t i = 0; i < kNames.size(); ++i)
        if (kNames[i] == name) return Op(i);
    if (name == "Any") return Op::Any;
    return std::nullopt;
}

Error::Error(Op op, HRESULT code)
    : std::runtime_error(std::string(OpName(op)) + " failed"), op_(op), code_(code) {}

void Faults::Arm(Op op, long k, FaultMode mode) {
    auto& plan = ThePlan();
    std::lock_guard lock(plan.mutex);
    // Disarmed while the plan changes and armed again last, so a concurrent call does not meet a
    // half-set plan. A k of 0 or less only restarts the counts.
    plan.armed = false;
    ResetCounts();
    plan.op = op;
    plan.k = k;
    plan.mode = mode;
    plan.fired = false;
    plan.armed = k > 0;
}

// Leaves the counts and Fired() as they were, so a test can read them afterwards.
void Faults::Disarm() {
    ThePlan().armed = false;
}

void Faults::ResetCounts() {
    auto& plan = ThePlan();
    for (auto& c : plan.calls)
        c = 0;
    plan.counting = true;
}

long Faults::Calls(Op op) {
    return ThePlan().calls[std::size_t(op)];
}

bool Faults::Fired() {
    return ThePlan().fired;
}

long LiveObjects() {
    return gLive;
}

namespace detail {

bool Faulted(Op op) {
    auto& plan = ThePlan();
    if (!plan.counting.load(std::memory_order_relaxed)) return false;
    const long ownCount = ++plan.calls[std::size_t(op)];
    const long anyCount = ++plan.calls[std::size_t(Op::Any)];
    if (!plan.armed.load(std::memory_order_relaxed)) return false;
    std::lock_guard lock(plan.mutex);
    // Checked again under the lock, since the plan may have changed or another thread may have
    // used up the fault.
    if (!plan.armed || plan.fired) return false;
    const bool hit = plan.op == Op::Any ? anyCount == plan.k : plan.op == op && ownCount == plan.k;
    if (!hit) return false;
    plan.fired = true;
    // Carries the operation actually called, even when the plan was for Op::Any.
    if (plan.mode == FaultMode::Throw) throw Error(op, E_FAIL);
    return true;
}

LiveObject::LiveObject() {
    ++gLive;
}
LiveObject::LiveObject(const LiveObject&) {
    ++gLive;
}
LiveObject::~LiveObject() {
    --gLive;
}

}  // namespace detail
}  // namespace vl::html
