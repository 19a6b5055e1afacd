// A control of the toolkit: a form through Qt's QLabel.
namespace model {

class Etichetta : public platform::Label
{
};

} // namespace model
