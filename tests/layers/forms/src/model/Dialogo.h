namespace model {

class Dialogo : public QDialog
{
};

} // namespace model
