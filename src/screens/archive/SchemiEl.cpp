#include "screens/archive/SchemiEl.h"

#include "files/AlberoCartelle.h"
#include "files/LettoreSchemi.h"
#include "screens/archive/VideataUtilita.h"

#include "platform/Desktop.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QDir>
#include <QFileInfo>

#include <cmath>

namespace screens {

namespace {

const QString SezioneSchemiEl = QStringLiteral("SchemiEl");
const QString SezioneLettore = QStringLiteral("ACROBAT");
const QString ChiaveLettore = QStringLiteral("Directory");
constexpr int LarghezzaEtichettaSchemiEl = 1800;
constexpr int LarghezzaDuePunti = 120;

QString TestoSchemiEl(const char *chiave)
{
    return shell::LeggoTesto(SezioneSchemiEl, QString::fromLatin1(chiave));
}

} // namespace

SchemiEl::SchemiEl(QWidget *parent)
    : platform::Form(parent), LMappe(this), ListaSchemi(this), NomeSchema(this), LabSchemi(this), DuePunti(this),
      Segnalazione1(this), Visualizza(this), Esci(this)
{
    const shell::Edizione &e = shell::edizione();
    setObjectName(QStringLiteral("SchemiEl"));
    PreparoVideataUtilita(*this);
    LabSchemi.setCaption(TestoSchemiEl("LABSCHEMI.0"));
    setCaption(TestoSchemiEl("CAPTION"));
    Visualizza.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("VISUALIZZA")));
    Esci.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESCI")));
    // Both buttons wait for the first layout, hidden and disabled.
    for (platform::CommandButton *tasto : {&Visualizza, &Esci}) {
        tasto->Move(0, 0, 1200, 375);
        tasto->setVisible(false);
        tasto->setEnabled(false);
    }
    DuePunti.setCaption(QStringLiteral(":"));
    NomeSchema.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    NomeSchema.setAutoFillBackground(true);
    NomeSchema.setBackColor(platform::colour::White);
    Segnalazione1.setForeColor(platform::colour::Red);
    Segnalazione1.Move(MargineUtilita, 0, 0, AltezzaEtichettaUtilita);

    // The maps folders, and the software folders beside them.
    const files::Carburanti carburanti = files::CarburantiEdizione();
    files::CreoCartelleCarburanti(e.CartellaMappe, carburanti);
    shell::CreoPercorso(shell::PercorsoProgramma(QStringLiteral("SOFTWARE\\")));
    if (carburanti.liquid)
        shell::CreoPercorso(shell::PercorsoProgramma(QStringLiteral("SOFTWARE\\LIQUID\\")));

    files::PreparoImmagini(LMappe);
    files::CaricoMarchi(LMappe);
    qint32 nessuno = -1;
    files::CreoAlberoCartelle(e.CartellaMappe, QString(), carburanti, LMappe, QString(), nessuno);
    cartellaSchemi_.clear();
    NomeSchema.setCaption(QString());
    // Until a leaf is clicked the list shows the program folder's diagrams.
    ListaSchemi.setPattern(QStringLiteral("*.pdf"));
    ListaSchemi.setPath(shell::stato().PercorsoApp);

    ImpostoClickAlbero(LMappe, [this](const QString &chiave) { ClickNodo(chiave); });
    // The diagram picked in the list is the one View opens: a single click chooses it, as a
    // double click does.
    const auto scelgo = [this] {
        if (ListaSchemi.ListIndex() >= 0)
            NomeSchema.setCaption(ListaSchemi.Text());
    };
    ListaSchemi.Click = scelgo;
    ListaSchemi.DblClick = scelgo;
    Visualizza.Click = [this] { VisualizzaClick(); };
    ImpostoUscitaUtilita(*this, Esci);
    setTabOrder(&LMappe, &ListaSchemi);
    setTabOrder(&ListaSchemi, &Visualizza);
    setTabOrder(&Visualizza, &Esci);
    Resize = [this] { Dispongo(); };
}

void SchemiEl::Dispongo()
{
    const int cimaRiga = DispongoTastiUtilita(*this, Esci, Visualizza, Segnalazione1);
    Visualizza.setEnabled(true);
    if (cimaRiga < 0)
        return;
    const int w = ScaleWidth(), h = ScaleHeight();
    LMappe.Move(MargineUtilita, MargineUtilita, w - 2 * MargineUtilita, int(std::lround(0.28 * h)));
    const int destra = LMappe.Left() + LMappe.Width();
    const int cima = int(std::lround(0.35 * h));
    LabSchemi.Move(LMappe.Left(), cima, LarghezzaEtichettaSchemiEl, AltezzaEtichettaUtilita);
    DuePunti.Move(LabSchemi.Left() + LarghezzaEtichettaSchemiEl, cima, LarghezzaDuePunti, AltezzaEtichettaUtilita);
    const int sinistraNome = DuePunti.Left() + LarghezzaDuePunti;
    NomeSchema.Move(sinistraNome, cima, std::max(0, destra - sinistraNome), AltezzaEtichettaUtilita);
    const int cimaLista = cima + int(std::lround(1.5 * NomeSchema.Height()));
    const int distacco = cimaLista - (cima + NomeSchema.Height());
    const int altezzaLista = cimaRiga - distacco - cimaLista;
    if (altezzaLista <= 0)
        return;
    ListaSchemi.Move(LMappe.Left(), cimaLista, LMappe.Width(), altezzaLista);
}

void SchemiEl::ClickNodo(const QString &chiave)
{
    const bool foglia = !LMappe.parentKey(chiave).isEmpty() && LMappe.childKeys(chiave).isEmpty();
    if (foglia) {
        cartellaSchemi_ = LMappe.fullPath(chiave);
        ListaSchemi.setPath(shell::PercorsoProgramma(cartellaSchemi_));
    } else {
        cartellaSchemi_.clear();
        ListaSchemi.setPath(shell::stato().PercorsoApp);
    }
    // The new list may keep a diagram of the same name selected: the choice starts empty all
    // the same.
    NomeSchema.setCaption(QString());
}

void SchemiEl::VisualizzaClick()
{
    Segnalazione1.setCaption(QString());
    const QString nome = NomeSchema.Caption().trimmed();
    if (nome.isEmpty() || cartellaSchemi_.trimmed().isEmpty())
        return;
    const QString cartella = shell::LeggoProfilo(shell::FileImpostazioni(), SezioneLettore, ChiaveLettore).trimmed();
    const QString lettore = files::LettoreNellaCartella(cartella);
    if (!lettore.isEmpty())
        shell::ScrivoProfilo(shell::FileImpostazioni().path(), SezioneLettore, ChiaveLettore, cartella);
    const QString schema = QDir(shell::PercorsoProgramma(cartellaSchemi_)).filePath(NomeSchema.Caption());
    if (!QFileInfo(schema).isFile()) {
        platform::beep();
        Segnalazione1.setCaption(TestoSchemiEl("SEGNALAZIONE1.1"));
        return;
    }
    const bool aperto = lettore.isEmpty() ? platform::openDocument(schema)
                                          : platform::startProgram(lettore, {QFileInfo(schema).absoluteFilePath()});
    if (!aperto) {
        platform::beep();
        Segnalazione1.setCaption(TestoSchemiEl("SEGNALAZIONE1.2"));
    }
}

void RegistroSchemiEl()
{
    shell::RegistroVideata(QStringLiteral("SchemiEl"),
                           [](QWidget *parent) { return std::make_unique<SchemiEl>(parent); });
}

} // namespace screens
