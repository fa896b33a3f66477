// The doubles of the components that the main program calls: their class identities, ProgIDs,
// dispatch identifiers and event interfaces, as the real components register them.
#pragma once

#include <vector>

#include "app/doubles/RecordingDouble.h"
#include "platform/com/module.h"

namespace vl::doubles {

// The translator and the two dictionaries, whose components are not in this tree yet.
inline constexpr CLSID CLSID_TranslatorClass = MakeGuid("90202556-AF6F-444C-A5B9-7682D0B314BA");
inline constexpr CLSID CLSID_clsDict = MakeGuid("AAB38494-28A8-4F82-A750-D36067B57064");
inline constexpr CLSID CLSID_clsDictionaryClass = MakeGuid("DA8970DD-10A1-4FDD-A499-BF1803C18F9E");
// The plug-in installer (ExtInstall.clsInjectPlugins).
inline constexpr CLSID CLSID_clsInjectPlugins = MakeGuid("CFF03F5A-5A28-45CE-B16F-BD43DC7BA1AD");

// The events that scripts and tests raise by number.
inline constexpr DISPID DISPID_Translate = 1;  // TranslatorClass: Translate(from, to, word)
inline constexpr DISPID DISPID_OKClicked = 1;  // clsDict
inline constexpr DISPID DISPID_FormShown = 2;  // clsDict: FormShown(hwnd)

extern const DoubleDefinition kHtmlctrl;
extern const DoubleDefinition kVl4tray;
extern const DoubleDefinition kLinkscout;
extern const DoubleDefinition kToolbar;
extern const DoubleDefinition kShowForm;
extern const DoubleDefinition kPopupManager;
extern const DoubleDefinition kPopupMessage;
extern const DoubleDefinition kPdfWatch;
extern const DoubleDefinition kTranslator;
extern const DoubleDefinition kDict;
extern const DoubleDefinition kDictionaryClass;
extern const DoubleDefinition kMenu;
extern const DoubleDefinition kWizardClass;
extern const DoubleDefinition kInjectPlugins;

// Every double, in the order of the class table.
const std::vector<const DoubleDefinition*>& AllDoubles();

// The doubles' class table (the module registers it; the build registers each class only where
// no real component holds it).
const com::ModuleDefinition& DoublesModule();

}  // namespace vl::doubles
