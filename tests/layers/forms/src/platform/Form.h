class Form : public QWidget
{
};
