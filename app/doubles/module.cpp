// The doubles' module: its class table is the doubles' (DoublesModule.cpp).
#include "platform/com/module.h"
#include "app/doubles/Doubles.h"

const vl::com::ModuleDefinition& vl::com::ThisModule() {
    return vl::doubles::DoublesModule();
}
