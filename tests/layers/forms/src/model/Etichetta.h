// A control of the toolkit: a form through Qt's QLabel.
class Etichetta : public Label
{
};
