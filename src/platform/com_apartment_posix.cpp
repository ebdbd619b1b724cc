#include "platform/com_apartment.h"

namespace nerio::platform {

ApartementCom::ApartementCom() = default;
ApartementCom::~ApartementCom() = default;

}  // namespace nerio::platform
