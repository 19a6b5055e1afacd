// class Finto : public QWidget { };  a comment, not a class
namespace model {

enum class Tipo : int { A };

class Form;

class Modello : public QObject
{
};

/* struct Altro : public Form { }; */
struct Riga : Modello
{
};

} // namespace model
