#include "top/Top.h"

// Outside every namespace a class forward-declared, a function or a counter declared, a type
// named and a macro's use on a line of its own pass; a function, a class and a variable
// defined there do not.
class QWidget;
int Dichiarata();
extern int contatore;
using Intero = int;
Q_DECLARE_LOGGING_CATEGORY(logGlobale)

int Funzione()
{
    return 1;
}

struct Globale
{
    int valore = 0;
};

int variabile = 2;
