#include "ecu/Videata.h"

namespace ecu {

namespace {
VideataParametri nessuna;
VideataParametri *inFronte = nullptr;
} // namespace

void ImpostoVideataInFronte(VideataParametri *videata)
{
    inFronte = videata;
}

VideataParametri &videataInFronte()
{
    return inFronte ? *inFronte : nessuna;
}

} // namespace ecu
