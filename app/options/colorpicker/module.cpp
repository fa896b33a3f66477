// The MBColorPicker component's class table: the colour picker control under the ProgID
// "MBColorPicker.ColorPicker", in the apartment model of the forms that host it.
#include "platform/com/module.h"
#include "app/options/colorpicker/ColorPicker.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    static const ModuleDefinition module{.classes = {{.clsid = CLSID_ColorPicker,
                                                      .create = vl::colorpicker::CreateColorPicker,
                                                      .description = u"Colour picker control",
                                                      .progId = std::u16string(kColorPickerProgId),
                                                      .threadingModel = u"Apartment"}}};
    return module;
}
