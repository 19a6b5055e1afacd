namespace base {

template<class T>
struct Nome
{
};

} // namespace base
