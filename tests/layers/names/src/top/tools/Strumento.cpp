// A tool's main file: main is defined outside every namespace.
#include "top/Top.h"

int main(int argc, char **argv)
{
    return argc > 1 && argv != nullptr ? 0 : 1;
}
