#include "app/doubles/Doubles.h"

namespace vl::doubles {
namespace {

// A dual interface's members take dispatch identifiers from this base in the order of its table.
constexpr DISPID kFirstMember = 0x60030000;

}  // namespace

const DoubleDefinition kWizardClass{u"FirstRun.WizardClass",
                                    {{u"ShowWizard", kFirstMember},
                                     {u"WizardRan", kFirstMember + 1},
                                     {u"CheckForPreviousVL", kFirstMember + 2},
                                     {u"GetPDFVersion", kFirstMember + 3},
                                     {u"CheckForPagePlay", kFirstMember + 4},
                                     {u"GetPDFPath", kFirstMember + 5}}};

const DoubleDefinition kInjectPlugins{u"ExtInstall.clsInjectPlugins",
                                      {{u"IsPDFPlugInInstalled", kFirstMember},
                                       {u"InjectPDFPlugin", kFirstMember + 1},
                                       {u"InjectFireFoxPlugin", kFirstMember + 2},
                                       {u"GetString", kFirstMember + 3},
                                       {u"RegQueryStringValue", kFirstMember + 4},
                                       {u"InstallFirefox4Plugin", kFirstMember + 5},
                                       {u"fnGetCharacters", kFirstMember + 6},
                                       {u"DownloadFireFoxFile", kFirstMember + 7},
                                       {u"DownloadFireFoxPlugins", kFirstMember + 8},
                                       {u"DirExists", kFirstMember + 9},
                                       {u"FileExists", kFirstMember + 10}}};

}  // namespace vl::doubles
