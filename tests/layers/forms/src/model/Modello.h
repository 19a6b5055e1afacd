// class Finto : public QWidget { };  a comment, not a class
enum class Tipo : int { A };

class Form;

class Modello : public QObject
{
};

/* struct Altro : public Form { }; */
struct Riga : Modello
{
};
