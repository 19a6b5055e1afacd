#include "platform/Form.h"

class Schermo final : public Form
{
};
