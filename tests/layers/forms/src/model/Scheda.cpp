// A form through a screen, its base clause on a line of its own.
class Scheda
    : public Schermo
{
};
