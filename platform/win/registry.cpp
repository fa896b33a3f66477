#include "platform/win/registry.h"

#include <iterator>
#include <unordered_map>

#include "platform/base/guarded.h"
#include "platform/base/try.h"
#include "platform/win/registry_hive.h"
#include "platform/win/registry_tree.h"

namespace vl::win::registry {
namespace {

enum class View { LocalMachine, CurrentUser, Classes };

// What a handle stands for: a key path in one hive, or below Software\Classes in the merged view.
struct KeyRef {
    View view;
    KeyPath path;
};

const KeyPath kClassesPath = {u"Software", u"Classes"};

// Handles of opened keys, process-wide.
struct HandleTable {
    std::unordered_map<HKEY, KeyRef> open;
    HKEY last = 0;
};

// Everything the registry keeps in this process, behind one lock: the parsed hives and the keys
// opened by handle. Each call locks it once and passes it to the helpers below.
struct State {
    HiveCache hives;
    HandleTable handles;
};

Guarded<State>& TheState() {
    // Never destroyed: keys may be closed while the process ends.
    static auto* state = new Guarded<State>;
    return *state;
}

HKEY NewHandle(State& state, KeyRef ref) {
    auto& table = state.handles;
    do {
        table.last += 4;
        if (table.last < 0x100 || table.last >= HKEY_CLASSES_ROOT) table.last = 0x100;
    } while (table.open.count(table.last));
    table.open.emplace(table.last, std::move(ref));
    return table.last;
}

LSTATUS RefOf(const State& state, HKEY key, KeyRef& ref) {
    switch (key) {
        case HKEY_CLASSES_ROOT:
            ref = {View::Classes, {}};
            return ERROR_SUCCESS;
        case HKEY_CURRENT_USER:
            ref = {View::CurrentUser, {}};
            return ERROR_SUCCESS;
        case HKEY_LOCAL_MACHINE:
            ref = {View::LocalMachine, {}};
            return ERROR_SUCCESS;
    }
    const auto& open = state.handles.open;
    const auto it = open.find(key);
    if (it == open.end()) return ERROR_INVALID_HANDLE;
    ref = it->second;
    return ERROR_SUCCESS;
}

// Where the key of `ref` lives in its hive (in either hive for the merged view).
KeyPath PathInHive(const KeyRef& ref) {
    return ref.view == View::Classes ? JoinKeyPaths(kClassesPath, ref.path) : ref.path;
}

Hive HiveOfView(View view) {
    return view == View::CurrentUser ? Hive::CurrentUser : Hive::LocalMachine;
}

// One hive's part of a key.
struct Layer {
    Hive hive;
    const KeyNode* node;
};
// The parts of a key, the one that wins first: one for HKLM and HKCU, up to two for HKCR.
using Layers = std::vector<Layer>;

LSTATUS ReadLayers(State& state, const KeyRef& ref, Layers& layers) {
    layers.clear();
    const auto path = PathInHive(ref);
    const auto hives = ref.view == View::Classes
                           ? std::vector{Hive::CurrentUser, Hive::LocalMachine}
                           : std::vector{HiveOfView(ref.view)};
    for (const Hive hive : hives) {
        const KeyNode* root = nullptr;
        VL_RETURN_IF_ERROR(state.hives.Read(hive, root));
        if (const KeyNode* node = root->Find(path)) layers.push_back({hive, node});
    }
    return ERROR_SUCCESS;
}

bool Exists(const KeyRef& ref, const Layers& layers) {
    return !layers.empty() || ref.path.empty();
}

// The key of an open handle; ERROR_KEY_DELETED when it has been removed since.
LSTATUS OpenLayers(State& state, HKEY key, KeyRef& ref, Layers& layers) {
    VL_RETURN_IF_ERROR(RefOf(state, key, ref));
    VL_RETURN_IF_ERROR(ReadLayers(state, ref, layers));
    return Exists(ref, layers) ? ERROR_SUCCESS : ERROR_KEY_DELETED;
}

bool HasLayerIn(const Layers& layers, Hive hive) {
    for (const auto& layer : layers)
        if (layer.hive == hive) return true;
    return false;
}

// The hive a new key of the merged view goes to: HKLM, unless the nearest key above it (or the key
// itself) exists only under HKCU.
LSTATUS HiveForNewClassesKey(State& state, const KeyRef& ref, Hive& hive) {
    for (std::size_t depth = ref.path.size(); depth > 0; --depth) {
        Layers layers;
        const KeyRef above{View::Classes, KeyPath(ref.path.begin(), ref.path.begin() + depth)};
        VL_RETURN_IF_ERROR(ReadLayers(state, above, layers));
        if (!layers.empty()) {
            hive = HasLayerIn(layers, Hive::LocalMachine) ? Hive::LocalMachine : Hive::CurrentUser;
            return ERROR_SUCCESS;
        }
    }
    hive = Hive::LocalMachine;
    return ERROR_SUCCESS;
}

// The index-th entry of the layers' maps taken together in name order, each name once (the first
// layer that has it gives it); nullptr past the end.
template <class Map>
const typename Map::mapped_type* NthEntry(const Layers& layers, Map KeyNode::*member,
                                          std::uint32_t index) {
    if (layers.empty()) return nullptr;
    const Map& first = layers[0].node->*member;
    if (layers.size() == 1) {
        return index < first.size() ? &std::next(first.begin(), index)->second : nullptr;
    }
    const Map& second = layers[1].node->*member;
    auto a = first.begin(), b = second.begin();
    for (;;) {
        const typename Map::mapped_type* entry = nullptr;
        if (a != first.end() && (b == second.end() || a->first <= b->first)) {
            if (b != second.end() && a->first == b->first) ++b;
            entry = &(a++)->second;
        } else if (b != second.end()) {
            entry = &(b++)->second;
        } else {
            return nullptr;
        }
        if (index-- == 0) return entry;
    }
}

// The index-th value of the layers taken together: the first layer's values in the order they
// were written, then those of the second layer that the first does not have.
const NamedValue* NthValue(const Layers& layers, std::uint32_t index) {
    for (std::size_t l = 0; l < layers.size(); ++l) {
        for (const NamedValue& v : layers[l].node->values) {
            if (l > 0 && layers[0].node->FindValue(v.name)) continue;
            if (index-- == 0) return &v;
        }
    }
    return nullptr;
}

bool NameFits(const std::u16string& name, std::size_t bufferChars) {
    return name.size() < bufferChars;
}

// Removes the key from every hive that has part of it; `whole` allows subkeys.
LSTATUS RemoveKey(HKEY parent, std::u16string_view path, bool whole) {
    const auto state = TheState().Lock();
    KeyRef ref;
    Layers layers;
    VL_RETURN_IF_ERROR(OpenLayers(*state, parent, ref, layers));
    ref.path = JoinKeyPaths(ref.path, SplitKeyPath(path));
    if (ref.path.empty()) return ERROR_ACCESS_DENIED;
    VL_RETURN_IF_ERROR(ReadLayers(*state, ref, layers));
    if (layers.empty()) return ERROR_FILE_NOT_FOUND;
    const auto inHive = PathInHive(ref);
    std::vector<Hive> holders;
    for (const auto& layer : layers) {
        if (!whole && !layer.node->subkeys.empty()) return ERROR_ACCESS_DENIED;
        holders.push_back(layer.hive);
    }
    for (const Hive hive : holders) {
        const LSTATUS error = state->hives.Update(hive, [&](KeyNode& root, bool& changed) {
            const KeyNode* key = root.Find(inHive);
            if (!key) return ERROR_SUCCESS;  // someone else was first
            if (!whole && !key->subkeys.empty()) return ERROR_ACCESS_DENIED;
            changed = root.Remove(inHive);
            return ERROR_SUCCESS;
        });
        if (error != ERROR_SUCCESS) return error;
    }
    return ERROR_SUCCESS;
}

}  // namespace

Key::~Key() {
    if (handle_) CloseKey(handle_);
}

Key::Key(Key&& other) noexcept : handle_(other.release()) {}

Key& Key::operator=(Key&& other) noexcept {
    if (this != &other) {
        if (handle_) CloseKey(handle_);
        handle_ = other.release();
    }
    return *this;
}

HKEY Key::release() {
    const HKEY h = handle_;
    handle_ = 0;
    return h;
}

Key Key::Open(HKEY parent, std::u16string_view path, LSTATUS* error) {
    const auto state = TheState().Lock();
    KeyRef ref;
    Layers layers;
    LSTATUS status = OpenLayers(*state, parent, ref, layers);
    if (status == ERROR_SUCCESS) {
        ref.path = JoinKeyPaths(ref.path, SplitKeyPath(path));
        status = ReadLayers(*state, ref, layers);
        if (status == ERROR_SUCCESS && !Exists(ref, layers)) status = ERROR_FILE_NOT_FOUND;
    }
    if (error) *error = status;
    return status == ERROR_SUCCESS ? Key(NewHandle(*state, std::move(ref))) : Key();
}

Key Key::Create(HKEY parent, std::u16string_view path, LSTATUS* error, bool* created) {
    const auto state = TheState().Lock();
    KeyRef ref;
    Layers layers;
    std::size_t createdLevels = 0;
    LSTATUS status = OpenLayers(*state, parent, ref, layers);
    if (status == ERROR_SUCCESS) {
        const KeyPath parentPath = PathInHive(ref);
        ref.path = JoinKeyPaths(ref.path, SplitKeyPath(path));
        Hive hive = HiveOfView(ref.view);
        if (ref.view == View::Classes) status = HiveForNewClassesKey(*state, ref, hive);
        if (status == ERROR_SUCCESS) {
            status = state->hives.Update(hive, [&](KeyNode& root, bool& changed) {
                // Another process may have removed the parent since it was opened.
                if (ref.view != View::Classes && !root.Find(parentPath)) return ERROR_KEY_DELETED;
                root.Make(PathInHive(ref), &createdLevels);
                changed = createdLevels > 0;
                return ERROR_SUCCESS;
            });
        }
    }
    if (error) *error = status;
    if (created) *created = status == ERROR_SUCCESS && createdLevels > 0;
    return status == ERROR_SUCCESS ? Key(NewHandle(*state, std::move(ref))) : Key();
}

LSTATUS CloseKey(HKEY key) {
    if (key >= HKEY_CLASSES_ROOT) return ERROR_SUCCESS;  // the predefined roots are never closed
    const auto state = TheState().Lock();
    return state->handles.open.erase(key) ? ERROR_SUCCESS : ERROR_INVALID_HANDLE;
}

LSTATUS QueryValue(HKEY key, std::u16string_view name, Value& out) {
    const auto state = TheState().Lock();
    KeyRef ref;
    Layers layers;
    VL_RETURN_IF_ERROR(OpenLayers(*state, key, ref, layers));
    for (const auto& layer : layers) {
        if (const NamedValue* v = layer.node->FindValue(name)) {
            out = v->value;
            return ERROR_SUCCESS;
        }
    }
    return ERROR_FILE_NOT_FOUND;
}

LSTATUS QueryValueSized(HKEY key, std::u16string_view name, std::size_t bufferSize, Value& out,
                        std::size_t& needed) {
    Value found;
    const LSTATUS error = QueryValue(key, name, found);
    needed = found.bytes.size();
    if (error != ERROR_SUCCESS) return error;
    if (found.bytes.size() > bufferSize) {
        out.type = found.type;
        out.bytes.clear();
        return ERROR_MORE_DATA;
    }
    out = std::move(found);
    return ERROR_SUCCESS;
}

LSTATUS SetValue(HKEY key, std::u16string_view name, const Value& value) {
    const auto state = TheState().Lock();
    KeyRef ref;
    Layers layers;
    VL_RETURN_IF_ERROR(OpenLayers(*state, key, ref, layers));
    Hive hive = HiveOfView(ref.view);
    if (ref.view == View::Classes)
        hive = HasLayerIn(layers, Hive::CurrentUser) ? Hive::CurrentUser : Hive::LocalMachine;
    const auto inHive = PathInHive(ref);
    return state->hives.Update(hive, [&](KeyNode& root, bool& changed) {
        // The Classes key itself may not exist yet in that hive; any other key must.
        KeyNode* node = ref.path.empty() ? &root.Make(inHive) : root.Find(inHive);
        if (!node) return ERROR_KEY_DELETED;
        if (NamedValue* existing = node->FindValue(name)) {
            changed = existing->value != value;
            existing->value = value;
        } else {
            node->values.push_back({std::u16string(name), value});
            changed = true;
        }
        return ERROR_SUCCESS;
    });
}

LSTATUS WriteValues(HKEY root, const std::vector<ValueWrite>& writes) {
    if (root != HKEY_LOCAL_MACHINE && root != HKEY_CURRENT_USER) return ERROR_INVALID_HANDLE;
    // A value written twice takes its last data at the place of its first write, as writing them
    // one by one leaves it; so each value is set once, and only a real change is written.
    std::unordered_map<std::u16string, std::size_t> last;
    std::vector<std::u16string> names;
    for (const ValueWrite& write : writes) {
        std::u16string name;
        for (const auto& part : SplitKeyPath(write.path))
            name += FoldName(part) + u'\\';
        names.push_back(name + u'\0' + FoldName(write.name));  // key names hold no NUL
        last[names.back()] = names.size() - 1;
    }
    const auto state = TheState().Lock();
    const Hive hive =
        HiveOfView(root == HKEY_CURRENT_USER ? View::CurrentUser : View::LocalMachine);
    return state->hives.Update(hive, [&](KeyNode& top, bool& changed) {
        auto unset = last;
        for (std::size_t i = 0; i < writes.size(); ++i) {
            const auto found = unset.find(names[i]);
            if (found == unset.end()) continue;  // set already, with its last data
            const Value& value = writes[found->second].value;
            unset.erase(found);
            std::size_t created = 0;
            KeyNode& node = top.Make(SplitKeyPath(writes[i].path), &created);
            changed |= created > 0;
            if (NamedValue* existing = node.FindValue(writes[i].name)) {
                changed |= existing->value != value;
                existing->value = value;
            } else {
                node.values.push_back({writes[i].name, value});
                changed = true;
            }
        }
        return ERROR_SUCCESS;
    });
}

LSTATUS DeleteValue(HKEY key, std::u16string_view name) {
    const auto state = TheState().Lock();
    KeyRef ref;
    Layers layers;
    VL_RETURN_IF_ERROR(OpenLayers(*state, key, ref, layers));
    const auto inHive = PathInHive(ref);
    std::vector<Hive> holders;
    for (const auto& layer : layers)
        if (layer.node->FindValue(name)) holders.push_back(layer.hive);
    bool deleted = false;
    for (const Hive hive : holders) {
        const LSTATUS error = state->hives.Update(hive, [&](KeyNode& root, bool& changed) {
            KeyNode* node = root.Find(inHive);
            changed = node && node->RemoveValue(name);
            deleted = deleted || changed;
            return ERROR_SUCCESS;
        });
        if (error != ERROR_SUCCESS) return error;
    }
    return deleted ? ERROR_SUCCESS : ERROR_FILE_NOT_FOUND;
}

LSTATUS DeleteKey(HKEY parent, std::u16string_view path) {
    return RemoveKey(parent, path, false);
}
LSTATUS DeleteTree(HKEY parent, std::u16string_view path) {
    return RemoveKey(parent, path, true);
}

LSTATUS EnumKey(HKEY key, std::uint32_t index, std::size_t nameBufferChars, std::u16string& name) {
    const auto state = TheState().Lock();
    KeyRef ref;
    Layers layers;
    VL_RETURN_IF_ERROR(OpenLayers(*state, key, ref, layers));
    const auto* sub = NthEntry(layers, &KeyNode::subkeys, index);
    if (!sub) return ERROR_NO_MORE_ITEMS;
    if (!NameFits((*sub)->name, nameBufferChars)) {
        name.clear();
        return ERROR_MORE_DATA;
    }
    name = (*sub)->name;
    return ERROR_SUCCESS;
}

LSTATUS EnumValue(HKEY key, std::uint32_t index, std::size_t nameBufferChars, std::u16string& name,
                  Value* value, std::size_t dataBufferBytes) {
    const auto state = TheState().Lock();
    KeyRef ref;
    Layers layers;
    VL_RETURN_IF_ERROR(OpenLayers(*state, key, ref, layers));
    const NamedValue* entry = NthValue(layers, index);
    if (!entry) return ERROR_NO_MORE_ITEMS;
    if (!NameFits(entry->name, nameBufferChars)) {
        name.clear();
        return ERROR_MORE_DATA;
    }
    name = entry->name;
    if (!value) return ERROR_SUCCESS;
    if (entry->value.bytes.size() > dataBufferBytes) {
        value->type = entry->value.type;
        value->bytes.clear();
        return ERROR_MORE_DATA;
    }
    *value = entry->value;
    return ERROR_SUCCESS;
}

}  // namespace vl::win::registry
