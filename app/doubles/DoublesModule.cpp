// The doubles' class table: each double under the real component's class identity and ProgID,
// so that registering the real component after it replaces its double there.
#include "app/doubles/DoubleBehaviours.h"
#include "app/doubles/Doubles.h"

namespace vl::doubles {
namespace {

template <class Double, const DoubleDefinition& definition>
com::ClassRegistration Class() {
    return {.clsid = definition.clsid,
            .create = CreateDouble<Double, definition>,
            .description = std::u16string(definition.progId) + u" double",
            .progId = std::u16string(definition.progId),
            .threadingModel = u"Apartment"};
}

}  // namespace

const com::ModuleDefinition& DoublesModule() {
    static const com::ModuleDefinition module{
        .classes = {Class<RecordingDouble, kHtmlctrl>(), Class<TrayDouble, kVl4tray>(),
                    Class<LinkscoutDouble, kLinkscout>(), Class<ToolbarDouble, kToolbar>(),
                    Class<ShowFormDouble, kShowForm>(), Class<RecordingDouble, kPopupManager>(),
                    Class<RecordingDouble, kPopupMessage>(), Class<PdfWatchDouble, kPdfWatch>(),
                    Class<TranslatorDouble, kTranslator>(), Class<DictDouble, kDict>(),
                    Class<DictionaryClassDouble, kDictionaryClass>(), Class<MenuDouble, kMenu>(),
                    Class<RecordingDouble, kWizardClass>(),
                    Class<RecordingDouble, kInjectPlugins>()}};
    return module;
}

}  // namespace vl::doubles
