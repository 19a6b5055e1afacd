#include "base/Base.h"

// A block of another library's namespace that starts with a specialisation: what follows it is
// looked at too.
namespace base {
template<>
struct Nome<long>
{
};

class Avanti;
int Dopo();
} // namespace base
