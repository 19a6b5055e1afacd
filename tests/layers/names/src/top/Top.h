#include "base/Base.h"

// namespace base { int Commento(); }  a comment, not a declaration
namespace base {
class Avanti;
}

namespace base {
template<>
struct Nome<int>
{
    static constexpr const char *testo = "namespace base { }";
};
} // namespace base

namespace top::interno {
int Aiuto();
}

namespace top {
struct Top
{
    int valore = 0;
};
} // namespace top
