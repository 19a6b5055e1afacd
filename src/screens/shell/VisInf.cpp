/*
 * Shows the identity of the connected ECU together with what the catalogue and the program's own
 * files say about it. The constructor lays out the screen and reads the catalogue version and the
 * software list once; after that a timer calls AggiornoDati, which copies the identity out of
 * kline::stato(). The catalogue is asked for the cylinder data only when the first eight
 * characters of the hardware code change, with codiceCercato_ remembering the last code asked.
 * Dispongo fits the list and Esci to the height at each resize.
 */
#include "VisInf.h"

#include "catalog/Catalogo.h"
#include "catalog/Ricerca.h"
#include "ecu/images/FileSoftware.h"
#include "kline/StatoLink.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <algorithm>

namespace screens {

namespace {

constexpr int IntervalloAggiornamento = 500;   // ms
constexpr int LunghezzaCodiceProdotto = 8;
constexpr int RigheSoftware = 6;             // rows shown before the list scrolls
constexpr int RigheSoftwareMinime = 2;       // on a short screen the list gives way to Esci
constexpr int LarghezzaEsci = 1455;
constexpr int AltezzaEsci = 435;
constexpr int DistanzaEsci = 240;            // twips between the list and Esci, and below Esci

QString TestoVisInf(const QString &chiave)
{
    return shell::LeggoTesto(QStringLiteral("VISINF"), chiave);
}

void Riquadro(platform::Label &etichetta)
{
    // A label does not fill its own background by default, and the white or red set on these boxes
    // would not show without this.
    etichetta.setAutoFillBackground(true);
    etichetta.setFrameStyle(QFrame::Panel | QFrame::Sunken);
    etichetta.setBackColor(platform::colour::White);
    etichetta.setForeColor(platform::colour::Black);
}

} // namespace

// Position i here ends up in Info[i], beside the label with text LABINFC.i, so a change of order
// must be made in the language texts too. The size of 10 is repeated in the loops of the
// constructor and of AggiornoDati.
std::array<QString, 10> CampiIdentita(const kline::IdentitaCentralina &id)
{
    return {id.CodiceHardware, id.VersioneCaricatore, id.SoftwareCentralina, id.NumeroIdent48,
            id.NumeroIdent46, id.NumeroIdent38, id.DataPrimaProgrammazione, id.IdentitaTester,
            id.Matricola, id.Codice77};
}

// An empty optional means that no row was found or the catalogue did not open. A row with missing
// values still gives a result, with empty strings in it, and the screen shows the two cases
// differently.
std::optional<DatiCilindri> CercoCilindri(const QString &codiceHardware)
{
    std::optional<DatiCilindri> dati;
    if (catalog::AproDBSensori()) {
        const std::optional<catalog::Riga> riga =
            catalog::CercoUguale(QStringLiteral("CILINDRI"), QStringLiteral("PER_CODICE"),
                                 {codiceHardware.left(LunghezzaCodiceProdotto)});
        if (riga) {
            dati = DatiCilindri{riga->testo(QStringLiteral("Tipo")).value_or(QString()), QString()};
            // The number is rounded to a whole one before it becomes text, so 4.0 reads 4. Without
            // a number the count stays empty and the type is kept.
            if (const std::optional<double> n = riga->numero(QStringLiteral("N_Cilindri")))
                dati->cilindri = QString::number(qRound64(*n));
        }
    }
    // Reached whether or not the opening succeeded. The row is already out of scope and the result
    // holds its own strings, so nothing here depends on the open catalogue any more.
    catalog::ChiudoDBSensori();
    return dati;
}

std::array<QString, 2> VisInfVerDati()
{
    // Both strings start empty and stay so when the catalogue, its row or a value is missing, so
    // the caller can show them without a test.
    std::array<QString, 2> verDati;
    if (catalog::AproDBSensori()) {
        if (const std::optional<catalog::Riga> riga = catalog::PrimaRiga(QStringLiteral("INFORMAZIONI"))) {
            verDati[0] = riga->testo(QStringLiteral("Ver_Dati")).value_or(QString());
            if (const std::optional<QDate> data = riga->data(QStringLiteral("Data_Agg")))
                verDati[1] = data->toString(QStringLiteral("dd/MM/yyyy"));
        }
    }
    catalog::ChiudoDBSensori();
    return verDati;
}

VisInf::VisInf(QWidget *parent)
    : platform::Form(parent), LabTipo(this), Tipo(this), LabCilindri(this), Cilindri(this), LabSoftware(this),
      ListaSoftware(this), Esci(this), Aggiorno(this)
{
    setObjectName(QStringLiteral("VisInf"));
    shell::stato().VideataAttiva = shell::CodiceVideata::VisInf;
    setAutoFillBackground(true);
    setBackColor(shell::edizione().ColoreSfondo);
    setCaption(TestoVisInf(QStringLiteral("CAPTION")));

    constexpr int sinistra = 360, larghezzaEtichetta = 3600, larghezzaValore = 2880, altezza = 315, passo = 405;
    for (int i = 0; i < 10; ++i) {
        platform::Label &etichetta = LabInfC.Load(i, this);
        etichetta.setCaption(TestoVisInf(QStringLiteral("LABINFC.") + QString::number(i)));
        etichetta.Move(sinistra, 360 + i * passo, larghezzaEtichetta, altezza);
        platform::Label &valore = Info.Load(i, this);
        Riquadro(valore);
        valore.Move(sinistra + larghezzaEtichetta, 360 + i * passo, larghezzaValore, altezza);
    }
    // The blocks follow one another through cima: the type at 360 + 4050 + 240 = 4650, the
    // cylinders at 5055, the two version rows at 5700 and 6105, the software heading at 6750 and
    // the list at 7155.
    int cima = 360 + 10 * passo + 240;
    LabTipo.setCaption(TestoVisInf(QStringLiteral("LABTIPO")));
    LabTipo.Move(sinistra, cima, larghezzaEtichetta, altezza);
    Riquadro(Tipo);
    Tipo.Move(sinistra + larghezzaEtichetta, cima, larghezzaValore, altezza);
    cima += passo;
    LabCilindri.setCaption(TestoVisInf(QStringLiteral("LABCILINDRI")));
    LabCilindri.Move(sinistra, cima, larghezzaEtichetta, altezza);
    Riquadro(Cilindri);
    Cilindri.Move(sinistra + larghezzaEtichetta, cima, larghezzaValore, altezza);
    cima += passo + 240;
    const std::array<QString, 2> verDati = VisInfVerDati();
    for (int i = 0; i < 2; ++i) {
        platform::Label &etichetta = LabVerDati.Load(i, this);
        etichetta.setCaption(TestoVisInf(QStringLiteral("LABVERDATI.") + QString::number(i)));
        etichetta.Move(sinistra, cima + i * passo, larghezzaEtichetta, altezza);
        platform::Label &valore = VerDati.Load(i, this);
        Riquadro(valore);
        valore.setCaption(verDati[std::size_t(i)]);
        valore.Move(sinistra + larghezzaEtichetta, cima + i * passo, larghezzaValore, altezza);
    }
    cima += 2 * passo + 240;
    LabSoftware.setCaption(TestoVisInf(QStringLiteral("LABSOFTWARE")));
    LabSoftware.Move(sinistra, cima, larghezzaEtichetta + larghezzaValore, altezza);
    cima += passo;
    ListaSoftware.setCols(2);
    ListaSoftware.setFixedRows(0);
    ListaSoftware.setFixedCols(0);
    // A list to read: no cell is chosen.
    ListaSoftware.setSelectionMode(QAbstractItemView::NoSelection);
    ListaSoftware.setColWidth(0, larghezzaEtichetta);
    ListaSoftware.setColWidth(1, larghezzaValore - 360);
    // The top of the list and the height of a row must be stored before AltezzaLista and Dispongo
    // are used, since both compute from them.
    cimaLista_ = cima;
    altezzaRiga_ = ListaSoftware.RowHeight(0);
    ListaSoftware.Move(sinistra, cima, larghezzaEtichetta + larghezzaValore, AltezzaLista(RigheSoftware));
    VisualizzoSoftware();
    Esci.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESCI")));
    // Called directly because the Resize handler is attached only on the next line; later size
    // changes arrive through that handler.
    Dispongo();
    Resize = [this] { Dispongo(); };
    addExitControls({&Esci});
    Esci.Click = [this] {
        // The timer is stopped first, so that no tick refreshes the screen while it is being
        // closed.
        Aggiorno.setEnabled(false);
        shell::ChiudoVideata(*this, false);
    };
    setKeyPreview(true);
    KeyDown = [this](int &codice, int maiuscole) {
        if (codice == platform::key::Escape && maiuscole == 0) {
            codice = 0;
            // Esc runs the button's own handler, so the timer is stopped on this way out as well.
            Esci.Click();
        }
    };

    if (shell::AreaVideate() && parent == shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    // Fills the fields at once instead of leaving them blank until the first tick. As
    // codiceCercato_ is still unset, this call also makes the first catalogue lookup, even for an
    // empty code.
    AggiornoDati();
    Aggiorno.Tick = [this] { AggiornoDati(); };
    Aggiorno.setInterval(IntervalloAggiornamento);
}

int VisInf::AltezzaLista(int righe) const
{
    return righe * altezzaRiga_ + 60;
}

void VisInf::Dispongo()
{
    // Esci under the list's right end, the list shorter when the screen is short (the status
    // line below the screen must not cover Esci); on a screen too short for even the shortest
    // list above Esci, Esci goes beside the list at the screen's foot. The list scrolls what
    // it cannot show.
    const int cimaMassima = ScaleHeight() - DistanzaEsci - AltezzaEsci;
    // With rows of 240 twips and the list at 7155, two rows need 540, so this branch wants a
    // height of at least 8610. At 9000 Esci goes to 8325 and the list gets 930; from 9570 on all
    // six rows fit and Esci stays at 8895.
    if (cimaMassima >= cimaLista_ + AltezzaLista(RigheSoftwareMinime) + DistanzaEsci) {
        const int cimaEsci = std::min(cimaLista_ + AltezzaLista(RigheSoftware) + DistanzaEsci, cimaMassima);
        ListaSoftware.setHeight(cimaEsci - DistanzaEsci - cimaLista_);
        Esci.Move(ListaSoftware.Left() + ListaSoftware.Width() - LarghezzaEsci, cimaEsci, LarghezzaEsci, AltezzaEsci);
        return;
    }
    // In the same example a height of 8000 gives the list 605 twips and puts Esci at 7325, to its
    // right. The two max calls keep at least one row and never let Esci rise above the top of the
    // list.
    ListaSoftware.setHeight(std::max(AltezzaLista(1), ScaleHeight() - DistanzaEsci - cimaLista_));
    Esci.Move(ListaSoftware.Left() + ListaSoftware.Width() + DistanzaEsci, std::max(cimaLista_, cimaMassima), LarghezzaEsci,
              AltezzaEsci);
}

void VisInf::AggiornoDati()
{
    const kline::IdentitaCentralina &identita = kline::stato().IdentificazioneECU;
    const std::array<QString, 10> campi = CampiIdentita(identita);
    for (int i = 0; i < 10; ++i)
        Info[i].setCaption(campi[std::size_t(i)]);
    const QString codice = identita.CodiceHardware.left(LunghezzaCodiceProdotto);
    // The optional tells a code never asked for from an empty one. Comparing here spares the
    // catalogue a query at each tick, twice a second.
    if (!codiceCercato_ || *codiceCercato_ != codice)
        VisualizzoCilindri(codice);
}

void VisInf::VisualizzoCilindri(const QString &codiceHardware)
{
    // Stored before the lookup and whatever its outcome, so a code that is not found is not
    // searched again until it changes.
    codiceCercato_ = codiceHardware;
    const std::optional<DatiCilindri> dati = CercoCilindri(codiceHardware);
    // Red marks a code without a row, or a catalogue that did not open; white with an empty text
    // means that the row exists but lacks the value. The captions are cleared too, so nothing of
    // the previous ECU stays on show.
    const platform::Colour sfondo = dati ? platform::colour::White : platform::colour::Red;
    Tipo.setBackColor(sfondo);
    Cilindri.setBackColor(sfondo);
    Tipo.setCaption(dati ? dati->tipo : QString());
    Cilindri.setCaption(dati ? dati->cilindri : QString());
    catalogo_.Segnalo();
}

// Runs once, from the constructor, so files added while the screen is open appear only when it is
// opened again. The number of rows is set first, to give each text a row to go into; with no files
// the list is simply empty.
void VisInf::VisualizzoSoftware()
{
    const std::vector<ecu::images::FileConIntestazione> elenco = ecu::images::ElencoSoftware();
    ListaSoftware.setRows(int(elenco.size()));
    for (int i = 0; i < int(elenco.size()); ++i) {
        ListaSoftware.setTextMatrix(i, 0, elenco[std::size_t(i)].file);
        ListaSoftware.setTextMatrix(i, 1, elenco[std::size_t(i)].identificativo);
    }
    ListaSoftware.clearSelection();
}

} // namespace screens
