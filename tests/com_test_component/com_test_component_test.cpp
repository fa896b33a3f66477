// The COM model end to end, through a real component module.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <thread>

#include "platform/base/guid.h"
#include "platform/base/text.h"
#include "platform/com/apartment.h"
#include "platform/com/connection_point.h"
#include "platform/com/creation.h"
#include "platform/com/error_info.h"
#include "platform/com/global_interface_table.h"
#include "platform/com/invoke.h"
#include "platform/win/machine.h"
#include "platform/win/registry.h"
#include "tests/com_test_component/test_component.h"

namespace {

using namespace vl::com;
namespace reg = vl::win::registry;

// The registry form of the class id under HKEY_CLASSES_ROOT; the tests append subkey names such as
// \InprocServer32 to it.
const std::u16string kClassKey = u"CLSID\\" + vl::guid::FormatWide(CLSID_TestCalc);

// A value that is not there gives an empty optional, which compares unequal to any expected text,
// so a missing key fails an EXPECT_EQ without a check of its own.
std::optional<std::u16string> Read(std::u16string_view key, std::u16string_view name = u"") {
    return reg::ReadString(reg::HKEY_CLASSES_ROOT, key, name);
}

class VtableSink final : public Object<ITestEvents> {
public:
    HRESULT OnValue(LONG value) override {
        seen.push_back(value);
        // The hook runs after the value is recorded, so a sink that unadvises itself from inside
        // the event still shows that it received that value.
        if (during) during();
        return S_OK;
    }
    std::vector<LONG> seen;
    std::function<void()> during;
};

class DispatchSink final : public Object<Dispinterface<_DTestEvents, DispatchSink>> {
public:
    static const vl::com::DispatchTable& DispatchTable() {
        // The DISPID must stay equal to the 1 that TestCalc::Fire hands to FireDispatch; that
        // number, not the method's name, leads an event to OnValue.
        static const vl::com::DispatchTable table{
            DispatchMembers<DispatchSink>::Method(u"OnValue", 1, &DispatchSink::OnValue)};
        return table;
    }
    HRESULT OnValue(LONG value) {
        seen.push_back(value);
        return S_OK;
    }
    std::vector<LONG> seen;
};

// Registers the module before each test, so a test may unregister it or overwrite its server path
// without spoiling the next one. A failed registration is fatal in SetUp, and the test body is
// then skipped.
class ComponentTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(RegisterServer(VL_COM_TEST_MODULE), S_OK); }
    // ASSERT_EQ needs a function returning void, so a failed creation is only recorded here and
    // the caller goes on with the pointer as it is.
    ComPtr<ITestCalc> Create() {
        ComPtr<ITestCalc> calc;
        EXPECT_EQ(CoCreate(u"VlComTest.TestCalc", calc), S_OK);
        return calc;
    }
    // As a member of the fixture it is constructed before SetUp and destroyed after the test body,
    // so the interface pointers a test holds as locals are released while COM is still
    // initialised.
    ScopedApartment sta;
};

TEST_F(ComponentTest, RegistrationWritesTheClassProgIdsAndTypeLibrary) {
    // The registered path is compared with the canonical one, so registration has to write an
    // absolute path with its links resolved, even if the module was named by a relative path.
    const auto library = std::filesystem::canonical(VL_COM_TEST_MODULE);
    EXPECT_EQ(Read(kClassKey), u"TestCalc Class");
    EXPECT_EQ(std::filesystem::path(vl::text::ToUtf8(*Read(kClassKey + u"\\InprocServer32"))),
              library);
    EXPECT_EQ(Read(kClassKey + u"\\InprocServer32", u"ThreadingModel"), u"Both");
    EXPECT_EQ(Read(kClassKey + u"\\ProgID"), u"VlComTest.TestCalc.1");
    EXPECT_EQ(Read(kClassKey + u"\\VersionIndependentProgID"), u"VlComTest.TestCalc");
    EXPECT_EQ(Read(kClassKey + u"\\TypeLib"), vl::guid::FormatWide(LIBID_VlComTestLib));
    EXPECT_TRUE(reg::Key::Open(reg::HKEY_CLASSES_ROOT, kClassKey + u"\\Programmable"));
    EXPECT_EQ(Read(u"VlComTest.TestCalc\\CurVer"), u"VlComTest.TestCalc.1");
    EXPECT_EQ(Read(u"VlComTest.TestCalc.1\\CLSID"), vl::guid::FormatWide(CLSID_TestCalc));
    EXPECT_EQ(Read(u"TypeLib\\" + vl::guid::FormatWide(LIBID_VlComTestLib) + u"\\1.0"),
              u"VlComTestLib");
    EXPECT_TRUE(reg::ReadString(reg::HKEY_LOCAL_MACHINE, u"Software\\Quillon Systems\\VlComTest",
                                u"TestCalc"));

    CLSID clsid;
    EXPECT_EQ(CLSIDFromProgID(u"VlComTest.TestCalc.1", &clsid), S_OK);
    EXPECT_EQ(clsid, CLSID_TestCalc);
    LPOLESTR progId = nullptr;
    ASSERT_EQ(ProgIDFromCLSID(CLSID_TestCalc, &progId), S_OK);
    EXPECT_EQ(std::u16string(progId), u"VlComTest.TestCalc.1");
    // The string was allocated for the caller by ProgIDFromCLSID. The comparison above works on a
    // copy, and the original must be given back to the COM task allocator.
    CoTaskMemFree(progId);

    ASSERT_EQ(RegisterServer(VL_COM_TEST_MODULE, /*unregister=*/true), S_OK);
    EXPECT_FALSE(reg::Key::Open(reg::HKEY_CLASSES_ROOT, kClassKey));
    EXPECT_FALSE(reg::Key::Open(reg::HKEY_CLASSES_ROOT, u"VlComTest.TestCalc"));
    EXPECT_FALSE(reg::Key::Open(reg::HKEY_CLASSES_ROOT,
                                u"TypeLib\\" + vl::guid::FormatWide(LIBID_VlComTestLib)));
    EXPECT_TRUE(reg::Key::Open(reg::HKEY_CLASSES_ROOT, u"CLSID"));  // the root stays
    // The module's own value goes, its key stays.
    EXPECT_FALSE(reg::ReadString(reg::HKEY_LOCAL_MACHINE, u"Software\\Quillon Systems\\VlComTest",
                                 u"TestCalc"));
    EXPECT_TRUE(reg::Key::Open(reg::HKEY_LOCAL_MACHINE, u"Software\\Quillon Systems\\VlComTest"));
    ComPtr<ITestCalc> calc;
    // The two ways of creation fail at different steps: a CLSID is looked up and not found, while
    // a ProgID that is gone cannot even be turned into a CLSID, hence the class string error
    // below.
    EXPECT_EQ(CoCreate(CLSID_TestCalc, calc), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreate(u"VlComTest.TestCalc", calc), CO_E_CLASSSTRING);
}

TEST_F(ComponentTest, TheRegistrationToolRegistersIntoTheMachineRoot) {
    // Takes away what SetUp registered, so the creation further down can succeed only through what
    // the child process writes.
    ASSERT_EQ(RegisterServer(VL_COM_TEST_MODULE, /*unregister=*/true), S_OK);
    // The single quotes keep each path one shell argument even when it contains spaces.
    const std::string command = std::string("'") + VL_REGSVR + "' '" + VL_COM_TEST_MODULE + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);  // a child process on this test's root
    ComPtr<ITestCalc> calc;
    EXPECT_EQ(CoCreate(u"VlComTest.TestCalc.1", calc), S_OK);
    EXPECT_NE(std::system(
                  (std::string("'") + VL_REGSVR + "' /tmp/no-such-module.so 2>/dev/null").c_str()),
              0);
}

TEST_F(ComponentTest, CalledThroughTheVtableAndByDispid) {
    ComPtr<ITestCalc> calc = Create();
    ASSERT_TRUE(calc);
    LONG sum = 0;
    EXPECT_EQ(calc->Add(2, 3, &sum), S_OK);
    EXPECT_EQ(sum, 5);
    ComPtr<IDispatch> dispatch = calc.As<IDispatch>();
    // The table registers the name as "Add"; asking for "add" checks that names are matched
    // without regard to case.
    DISPID add = 0;
    ASSERT_EQ(GetDispId(dispatch.get(), u"add", add), S_OK);
    Variant result;
    // The text "2" is converted to the LONG that Add takes, so 40 + 2 gives 42. The text "two" in
    // the next call has no numeric value and fails as a type mismatch before Add can run.
    EXPECT_EQ(CallMethod(dispatch.get(), add, {Variant(LONG(40)), Variant(u"2")}, &result), S_OK);
    EXPECT_EQ(result.lVal, 42);
    EXPECT_EQ(CallMethod(dispatch.get(), add, {Variant(LONG(40)), Variant(u"two")}, &result),
              DISP_E_TYPEMISMATCH);
    // DISPID 1 is Name in the dispatch table. Setting it through IDispatch and reading it back
    // through the vtable shows that both routes reach the same object state.
    EXPECT_EQ(PutProperty(dispatch.get(), 1, Variant(u"Calc")), S_OK);
    Bstr name;
    EXPECT_EQ(calc->get_Name(name.put()), S_OK);
    EXPECT_EQ(name, u"Calc");
}

TEST_F(ComponentTest, AnswersItsInterfaceListOnlyAndTheEarlierIdentity) {
    ComPtr<ITestCalc> calc = Create();
    void* p = nullptr;
    ASSERT_EQ(calc->QueryInterface(IID_ITestCalcEarlier, &p), S_OK);
    // The earlier id must lead to the very same interface pointer, not to a separate one.
    // QueryInterface added a reference for it, which the next line gives back.
    EXPECT_EQ(p, static_cast<void*>(calc.get()));
    static_cast<IUnknown*>(p)->Release();
    for (const IID& iid :
         {IID_ISupportErrorInfo, IID_IConnectionPointContainer, IID_IDispatch, IID_IUnknown}) {
        ASSERT_EQ(calc->QueryInterface(iid, &p), S_OK);
        static_cast<IUnknown*>(p)->Release();
    }
    // The two event interfaces are what sinks implement. The component only calls them, so it must
    // refuse them when asked for them itself.
    for (const IID& iid :
         {IID_ITestEvents, IID__DTestEvents, IID_IClassFactory, IID_IGlobalInterfaceTable}) {
        EXPECT_EQ(calc->QueryInterface(iid, &p), E_NOINTERFACE);
    }
    // A connection point is reached through FindConnectionPoint on the container, not by
    // QueryInterface on the component. The class is found and created here, and only the requested
    // interface is refused.
    ComPtr<IConnectionPoint> point;
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalc, nullptr, CLSCTX_ALL, IID_IConnectionPoint,
                               point.put_void()),
              E_NOINTERFACE);
}

TEST_F(ComponentTest, CreationFailuresGiveThePlatformsResults) {
    ComPtr<ITestCalc> calc;
    const CLSID unknown = MakeGuid("{A7E3C1D0-42B6-4F1E-9C3A-5D8B0E6F2AFF}");
    EXPECT_EQ(CoCreate(unknown, calc), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(CoCreate(u"{not a clsid}", calc), CO_E_CLASSSTRING);
    // The class is registered, but only with an in-process server, so a request limited to local
    // servers gets the same result as an unknown class.
    EXPECT_EQ(CoCreateInstance(CLSID_TestCalc, nullptr, CLSCTX_LOCAL_SERVER, IID_ITestCalc,
                               calc.put_void()),
              REGDB_E_CLASSNOTREG);
    // IID_IUnknown is the one interface COM lets an aggregating caller ask for, so the failure can
    // only come from the class refusing an outer object.
    ComPtr<IUnknown> outer = Create().As<IUnknown>();
    EXPECT_EQ(
        CoCreateInstance(CLSID_TestCalc, outer.get(), CLSCTX_ALL, IID_IUnknown, calc.put_void()),
        CLASS_E_NOAGGREGATION);

    // The registered library file is missing, or it is not a library.
    const auto server = kClassKey + u"\\InprocServer32";
    // Only the server path is overwritten; the rest of the registration stays intact, so the
    // failure comes from loading the library and not from looking up the class.
    reg::WriteString(reg::HKEY_CLASSES_ROOT, server, u"",
                     vl::text::FromUtf8((vl::win::Machine::Root() / "gone.so").string()));
    EXPECT_EQ(CoCreate(CLSID_TestCalc, calc), CO_E_DLLNOTFOUND);
    EXPECT_FALSE(calc);
    const auto notALibrary = vl::win::Machine::Root() / "text.so";
    std::ofstream(notALibrary) << "not a library";
    reg::WriteString(reg::HKEY_CLASSES_ROOT, server, u"", vl::text::FromUtf8(notALibrary.string()));
    EXPECT_EQ(CoCreate(CLSID_TestCalc, calc), CO_E_ERRORINDLL);
    EXPECT_EQ(RegisterServer(notALibrary), CO_E_ERRORINDLL);
    EXPECT_EQ(RegisterServer(vl::win::Machine::Root() / "gone.so"), CO_E_DLLNOTFOUND);

    // A thread that has not initialised COM creates nothing.
    std::thread([] {
        ComPtr<ITestCalc> c;
        // COM is initialised per thread, and the fixture's apartment covers only the test's own.
        // The registered path still names the text file, so this result also shows that the
        // apartment is checked before any library is loaded.
        EXPECT_EQ(CoCreate(CLSID_TestCalc, c), CO_E_NOTINITIALIZED);
    }).join();
}

TEST_F(ComponentTest, FiresEventsToVtableAndDispatchSinks) {
    ComPtr<ITestCalc> calc = Create();
    ComPtr<IConnectionPointContainer> container = calc.As<IConnectionPointContainer>();
    ComPtr<IConnectionPoint> vtablePoint, dispatchPoint;
    ASSERT_EQ(container->FindConnectionPoint(IID_ITestEvents, vtablePoint.put()), S_OK);
    ASSERT_EQ(container->FindConnectionPoint(IID__DTestEvents, dispatchPoint.put()), S_OK);
    auto selfRemoving = Make<VtableSink>(), vtableSink = Make<VtableSink>();
    auto dispatchSink = Make<DispatchSink>();
    DWORD c1, c2, c3;
    ASSERT_EQ(vtablePoint->Advise(selfRemoving->Identity(), &c1), S_OK);
    ASSERT_EQ(vtablePoint->Advise(vtableSink->Identity(), &c2), S_OK);
    ASSERT_EQ(dispatchPoint->Advise(dispatchSink->Identity(), &c3), S_OK);
    // This sink was advised first and removes itself while the event is being delivered. The sink
    // after it must still get 7, and the next Fire must pass the removed one by: {7} here against
    // {7, 8} for the others.
    selfRemoving->during = [&] { vtablePoint->Unadvise(c1); };
    EXPECT_EQ(calc->Fire(7), S_OK);
    EXPECT_EQ(calc->Fire(8), S_OK);
    EXPECT_EQ(selfRemoving->seen, std::vector<LONG>{7});
    EXPECT_EQ(vtableSink->seen, (std::vector<LONG>{7, 8}));
    EXPECT_EQ(dispatchSink->seen, (std::vector<LONG>{7, 8}));
    // The cookie was used up by the removal during the first event, so a second Unadvise finds no
    // connection.
    EXPECT_EQ(vtablePoint->Unadvise(c1), CONNECT_E_NOCONNECTION);
}

TEST_F(ComponentTest, RaisesAnErrorObject) {
    ComPtr<ITestCalc> calc = Create();
    ComPtr<ISupportErrorInfo> support = calc.As<ISupportErrorInfo>();
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_ITestCalc), S_OK);
    // Only ITestCalc is listed in the class's SupportErrorInfoFor, so IDispatch gets S_FALSE,
    // although calls through it can fail with an error too.
    EXPECT_EQ(support->InterfaceSupportsErrorInfo(IID_IDispatch), S_FALSE);
    EXPECT_EQ(calc->Raise(Bstr(u"out of range").get()), TEST_E_RAISED);
    ErrorDetails details;
    ASSERT_TRUE(TakeErrorInfo(details));
    EXPECT_EQ(details.guid, CLSID_TestCalc);
    EXPECT_EQ(details.source, u"VlComTest.TestCalc");
    EXPECT_EQ(details.description, u"out of range");
    EXPECT_FALSE(TakeErrorInfo(details));  // reading it cleared it

    EXCEPINFO info{};
    // DISPID 4 is Raise. Through Invoke the method's own failure code is not the return value: the
    // caller sees DISP_E_EXCEPTION and finds TEST_E_RAISED in scode.
    EXPECT_EQ(
        Invoke(calc.As<IDispatch>().get(), 4, DISPATCH_METHOD, {Variant(u"late")}, nullptr, &info),
        DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, TEST_E_RAISED);
    EXPECT_EQ(View(info.bstrDescription), u"late");
    // The strings in the structure belong to the caller of Invoke, so they are cleared only after
    // the description has been compared.
    ClearExcepInfo(&info);
}

TEST_F(ComponentTest, WorkerCallsThroughTheTableLandOnTheOwnerWhileItPumps) {
    ComPtr<ITestCalc> calc = Create();
    auto sink = Make<VtableSink>();
    ComPtr<IConnectionPoint> point;
    calc.As<IConnectionPointContainer>()->FindConnectionPoint(IID_ITestEvents, point.put());
    DWORD adviseCookie;
    point->Advise(sink->Identity(), &adviseCookie);
    std::vector<vl::win::ThreadId> eventThreads;
    sink->during = [&] { eventThreads.push_back(vl::win::CurrentThreadId()); };

    ComPtr<IGlobalInterfaceTable> git;
    ASSERT_EQ(CoCreateInstance(CLSID_StdGlobalInterfaceTable, nullptr, CLSCTX_INPROC_SERVER,
                               IID_IGlobalInterfaceTable, git.put_void()),
              S_OK);
    DWORD cookie = 0;
    // The cookie is a plain number that another thread may use, whereas the calc pointer itself
    // belongs to this apartment and must not be called directly from the worker.
    ASSERT_EQ(git->RegisterInterfaceInGlobal(calc.get(), IID_ITestCalc, &cookie), S_OK);

    const auto owner = vl::win::CurrentThreadId();
    std::atomic<bool> done{false};
    // Plain variables are enough: the worker writes them, and this thread reads them only after
    // join.
    LONG vtableThread = 0, dispidThread = 0;
    HRESULT raised = S_OK;
    std::thread worker([&] {
        {
            // Declared first in the block, the apartment is destroyed last, after the pointers
            // obtained in it. The block ends before done is set, so those releases happen while
            // the owner still pumps.
            ScopedApartment apartment(ApartmentKind::SingleThreaded);
            ComPtr<ITestCalc> typed;
            ASSERT_EQ(git->GetInterfaceFromGlobal(cookie, IID_ITestCalc, typed.put_void()), S_OK);
            typed->get_ThreadId(&vtableThread);
            typed->Fire(1);
            raised = typed->Raise(Bstr(u"from the owner").get());
            ComPtr<IDispatch> dispatch;
            // The cookie was registered for ITestCalc, yet the table can hand out another
            // interface of the same object, so the calls by DISPID are checked across threads as
            // well.
            ASSERT_EQ(git->GetInterfaceFromGlobal(cookie, IID_IDispatch, dispatch.put_void()),
                      S_OK);
            Variant thread;
            GetProperty(dispatch.get(), 5, thread);
            dispidThread = thread.lVal;
        }
        done = true;
        // WM_NULL carries no work and only wakes the owner's pump. It is posted after done is set,
        // so that the pump finds its condition true when it wakes.
        vl::win::PostThreadMessage(owner, vl::win::WM_NULL, 0, 0);
    });
    // The worker's calls run on this thread only while it pumps. Joining first would leave each
    // side waiting for the other.
    vl::win::PumpUntil([&] { return done.load(); }, std::nullopt);
    worker.join();
    EXPECT_EQ(static_cast<vl::win::ThreadId>(vtableThread), owner);
    EXPECT_EQ(static_cast<vl::win::ThreadId>(dispidThread), owner);
    EXPECT_EQ(eventThreads, std::vector<vl::win::ThreadId>{owner});
    EXPECT_EQ(raised, TEST_E_RAISED);
    EXPECT_EQ(git->RevokeInterfaceFromGlobal(cookie), S_OK);
}

TEST_F(ComponentTest, TheModuleCanUnloadOnlyWithoutLiveObjects) {
    // RTLD_NOLOAD loads nothing and gives a handle only if the module is already in the process.
    // The handle counts as a reference, so it is paired with the dlclose at the end.
    void* handle = ::dlopen(VL_COM_TEST_MODULE, RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(handle, nullptr);  // loaded by the registration already
    auto canUnload = reinterpret_cast<HRESULT (*)()>(::dlsym(handle, "DllCanUnloadNow"));
    ASSERT_NE(canUnload, nullptr);
    EXPECT_EQ(canUnload(), S_OK);
    ComPtr<ITestCalc> calc = Create();
    EXPECT_EQ(canUnload(), S_FALSE);
    calc.reset();
    EXPECT_EQ(canUnload(), S_OK);
    ComPtr<IClassFactory> factory;
    ASSERT_EQ(CoGetClassObject(CLSID_TestCalc, CLSCTX_INPROC_SERVER, nullptr, IID_IClassFactory,
                               factory.put_void()),
              S_OK);
    EXPECT_EQ(canUnload(), S_OK);  // a factory alone does not hold the module
    // An explicit lock holds the module even with no object alive, and must be matched by an
    // unlock before unloading is allowed again.
    factory->LockServer(TRUE);
    EXPECT_EQ(canUnload(), S_FALSE);
    factory->LockServer(FALSE);
    EXPECT_EQ(canUnload(), S_OK);
    ::dlclose(handle);
}

}  // namespace
