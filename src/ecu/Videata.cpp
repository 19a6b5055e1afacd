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

void LiberoVideataInFronte(const VideataParametri *videata)
{
    if (inFronte == videata)
        inFronte = nullptr;
}

VideataParametri &videataInFronte()
{
    return inFronte ? *inFronte : nessuna;
}

} // namespace ecu
