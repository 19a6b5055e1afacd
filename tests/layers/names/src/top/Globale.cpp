#include "top/Top.h"

// Outside every namespace a class forward-declared, a function or a counter declared and a
// type named pass; a function, a class and a variable defined there do not.
class QWidget;
int Dichiarata();
extern int contatore;
using Intero = int;

int Funzione()
{
    return 1;
}

struct Globale
{
    int valore = 0;
};

int variabile = 2;
