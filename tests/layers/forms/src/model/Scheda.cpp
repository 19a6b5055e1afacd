// A form through a screen, its base clause on a line of its own.
namespace model {

class Scheda
    : public screens::Schermo
{
};

} // namespace model
