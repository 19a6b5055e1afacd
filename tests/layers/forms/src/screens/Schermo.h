/*
 * A screen that reaches QWidget through platform::Form and allows no subclasses.
 */
#include "platform/Form.h"

namespace screens {

class Schermo final : public platform::Form
{
};

} // namespace screens
