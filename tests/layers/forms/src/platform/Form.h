/*
 * Wraps Qt widgets: Form is a QWidget and Label a QLabel, both through Control.
 */
namespace platform {

template <class Widget>
class Control : public Widget
{
};

class Form : public Control<QWidget>
{
};

class Label : public Control<QLabel>
{
};

} // namespace platform
