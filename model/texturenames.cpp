// The texture-name link of VOD files to the installed renderer device.
#include "model/objdscr.h"
#include "model/objdscr_internal.h"

namespace velto::model {

V_Name TextureNameOfHandle(uint32_t handle) { return V_Name(); }

uint32_t TextureHandleOfName(const V_Name& name) { return 0; }

}  // namespace velto::model
