#pragma once
// Connections of the catalogue layer's own work (repairs, checks), apart from the callers'.
#include <QString>

namespace catalog::interno {

// A fresh connection name.
QString connessioneDiLavoro();

} // namespace catalog::interno
