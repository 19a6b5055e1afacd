#include "screens/diagnostics/Diagnostica.h"

#include "catalog/Catalogo.h"
#include "diagnostics/AccessoCalibrazione.h"
#include "diagnostics/AvvisoDatabase.h"
#include "diagnostics/CalibrazioneImmagine.h"
#include "diagnostics/MemoriaGuasti.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "diagnostics/TaratureDiagnosi.h"
#include "ecu/FileLavoro.h"
#include "ecu/Parametri.h"
#include "ecu/Risposta.h"
#include "ecu/Stato.h"
#include "kline/Collegamento.h"
#include "kline/Parametri5Baud.h"
#include "kline/Richieste.h"
#include "kline/Servizi.h"
#include "kline/StatoLink.h"
#include "kline/Trama.h"
#include "platform/Clock.h"
#include "screens/Disposizione.h"
#include "screens/RifiutoFileLavoro.h"
#include "shell/Avvio.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"
#include "shell/Videate.h"

#include <QDate>
#include <QFile>
#include <QLoggingCategory>
#include <QSignalBlocker>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace screens {

namespace {

Q_LOGGING_CATEGORY(logDiagnostica, "diagnostics.screen")

constexpr int TimeOutLettura = 2000;
constexpr int MassimoContestiSenzaRisposta = 2;
constexpr int IntervalloInvio = 100;
constexpr int IntervalloMantenimento = 300;

// Designed geometry (twips).
constexpr int CimaGriglia = 840;
constexpr int LarghezzaTasto = 1815, AltezzaTasto = 495;
constexpr int AltezzaSegnalazione1 = 735;
constexpr int AltezzaEtichetta = 255;
constexpr int LarghezzaConteggio = 855;
// The calibration frame's message label, over which the two text boxes end.
constexpr int AltezzaSegnalazioneCal = 255;
// The calibration panel: the list's caption, the buttons under the list and the two boxes.
constexpr int CimaLabCal = 360;
constexpr int LarghezzaTastoPannello = 2415;
constexpr int LarghezzaTastoOK = 1215;
constexpr int AltezzaBoxPannello = 2400;

diagnostics::StatoDiagnostica &d()
{
    return diagnostics::stato();
}

QString TestoD93(const QString &chiave)
{
    return shell::LeggoTesto(QStringLiteral("Diagnostica"), chiave, QString::fromLatin1(shell::EstensioneDiagnostica));
}

QString TestoD93(const QString &chiave, const QStringList &valori)
{
    return shell::CompongoTesto(QStringLiteral("Diagnostica"), chiave, valori, QString::fromLatin1(shell::EstensioneDiagnostica));
}

QString Tasto(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("TASTI"), QString::fromLatin1(chiave));
}

// The code asked for by the context request in flight; "" when none is known.
QString CodiceChiesto()
{
    const QByteArray &r = kline::stato().UltimaRichiesta.Messaggio;
    if (r.size() != 3 || std::uint8_t(r[0]) != 0x17)
        return QString();
    return diagnostics::TestoCodice(std::uint8_t(r[1]), std::uint8_t(r[2]));
}

// Bit 2 of the installation byte: a liquid-injection installation.
bool IniezioneLiquida()
{
    return (int(std::lround(ecu::parametri().TipoImpianto.Valore)) & 0x04) != 0;
}

} // namespace

Diagnostica *DiagnosticaAperta()
{
    return screens::AperturaVideata<Diagnostica>::Aperta();
}

Diagnostica::Diagnostica(QWidget *parent) : platform::Form(parent)
{
    setObjectName(QStringLiteral("Diagnostica"));
    CreoControlli();
    ImpostoGestori();
    ImpostoGestoriBox();
    Resize = [this] { Disposizione(); };
    Apertura();
}

Diagnostica::~Diagnostica() = default;

QString Diagnostica::Testo(const QString &chiave) const
{
    return TestoD93(chiave);
}

void Diagnostica::CreoControlli()
{
    shell::CreoIndicazioni(*this, Indicazioni, DuePunti, StatiMacchina);
    MappaErrori.setParent(this);
    MappaErrori.setCols(4);
    MappaErrori.setFixedCols(0);
    MappaErrori.setRows(1);
    MappaErrori.setFixedRows(1);
    MappaErrori.Move(120, CimaGriglia, 10815, 2805);
    LabDia.Load(0, this).Move(120, 3840, 2895, AltezzaEtichetta);
    DuePunti.Load(20, this).Move(3000, 3840, 255, AltezzaEtichetta);
    DuePunti(20).setCaption(QStringLiteral(":"));
    NErrori.setParent(this);
    NErrori.Move(3360, 3840, LarghezzaConteggio, AltezzaEtichetta);
    for (platform::TextArea *box : {&GuidaDiagnosi, &ContestoAss}) {
        box->setParent(this);
        box->setLocked(true);
    }
    GuidaDiagnosi.Move(120, 4320, 5655, 2415);
    ContestoAss.Move(6120, 4320, 5655, 2415);
    Segnalazione1.setParent(this);
    Segnalazione1.setWordWrap(true);
    Segnalazione1.setAlignment(Qt::AlignCenter);
    Segnalazione1.Move(120, 6960, 11175, AltezzaSegnalazione1);
    int sinistra = 1800;
    for (platform::CommandButton *b : {&Cancella, &Rileggi, &Esci, &Calibrazione, &MemErrori}) {
        b->setParent(this);
        b->Move(sinistra, 7800, LarghezzaTasto, AltezzaTasto);
        sinistra += 2160;
    }
    Cancella.setEnabled(false);
    Esci.setToolTip(QStringLiteral("ESC"));
    BoxCal.setParent(this);
    BoxDati.setParent(&BoxCal);
    BoxAggiuntivi.setParent(&BoxCal);
    for (platform::Frame *f : {&BoxCal, &BoxDati, &BoxAggiuntivi}) {
        f->setEnabled(false);
        f->setVisible(false);
    }
    CreoPannello();
    CreoBox();
}

void Diagnostica::CreoPannello()
{
    BoxCal.setObjectName(QStringLiteral("BoxCal"));
    BoxDati.setObjectName(QStringLiteral("BoxDati"));
    BoxAggiuntivi.setObjectName(QStringLiteral("BoxAggiuntivi"));
    // Opened over the fault view, the panel and its boxes hide what lies under them.
    for (platform::Frame *f : {&BoxCal, &BoxDati, &BoxAggiuntivi})
        f->setAutoFillBackground(true);
    LabCal.Load(0, &BoxCal).Move(240, CimaLabCal, 6000, AltezzaEtichetta);
    CalibraErrori.setParent(&BoxCal);
    CalibraErrori.setObjectName(QStringLiteral("CalibraErrori"));
    CalibraErrori.setCheckStyle(true);
    for (int i : {0, 1})
        AbilitoDisabilito.Load(i, &BoxCal).Move(0, 0, LarghezzaTastoPannello, AltezzaTasto);
    for (platform::CommandButton *b : {&Avanzate, &PAggiuntivi}) {
        b->setParent(&BoxCal);
        b->Move(0, 0, LarghezzaTastoPannello, AltezzaTasto);
    }
    TastoOK1.setParent(&BoxCal);
    TastoOK1.Move(0, 0, LarghezzaTastoOK, AltezzaTasto);
    Segnalazione.setParent(&BoxCal);
    Segnalazione.setAlignment(Qt::AlignCenter);
    Segnalazione.Move(0, 0, 6000, AltezzaSegnalazioneCal);
    for (platform::Frame *f : {&BoxDati, &BoxAggiuntivi})
        f->Move(240, 0, 6000, AltezzaBoxPannello);
}

void Diagnostica::ImpostoGestori()
{
    addExitControls({&Esci});
    Esci.Click = [this] { Esco(); };
    Rileggi.Click = [this] { Rileggo(); };
    Cancella.Click = [this] { Cancello(); };
    MemErrori.Click = [this] { Report(); };
    Calibrazione.Click = [this] { AproCalibrazione(); };
    CalibraErrori.ItemCheck = [this](int riga) { SpuntoCodice(riga); };
    for (int i : {0, 1})
        AbilitoDisabilito(i).Click = [this, i] { AzioneCodici(i); };
    TastoOK1.Click = [this] { ConfermoCalibrazione(); };
    MappaErrori.RowColChange = [this] { CambioRiga(); };
    MappaErrori.GotFocus = [this] {
        if (MappaErrori.Enabled() && !tastiera_.Ripristino() && !fuocoSenzaContesto_)
            CambioRiga();
    };
    MappaErrori.SelChange = [this] {
        if (MappaErrori.Enabled())
            RestringoSelezione();
    };
    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        if (tasto != platform::key::Escape || maiuscole != 0)
            return;
        // Esc leaves what is in front: a box of the panel as its Cancel (or, read-only, its
        // OK) does, the panel keeping nothing it did not save, then the screen.
        if (BoxDati.Visible()) {
            tasto = 0;
            ChiudoBoxDati();
        } else if (BoxAggiuntivi.Visible()) {
            tasto = 0;
            ChiudoBoxAggiuntivi();
        } else if (BoxCal.Visible()) {
            tasto = 0;
            LascioCalibrazione();
        } else if (Esci.Enabled() && Esci.Visible()) {
            tasto = 0;
            Esco();
        }
    };
}

void Diagnostica::ImpostoTesti()
{
    const QString titolo = Testo(QStringLiteral("CAPTION"));
    setCaption(titolo);
    if (QWidget *area = shell::AreaVideate())
        area->window()->setWindowTitle(titolo);
    for (int i = 0; i < 4; ++i)
        Indicazioni(i).setCaption(
            shell::LeggoTesto(QStringLiteral("INDICAZIONI"), QStringLiteral("INDICAZIONI.") + QString::number(i)));
    shell::VisualizzoIndicazioneMotore(99, StatiMacchina(0));
    shell::VisualizzoIndicazioneCommutatore(99, StatiMacchina(1));
    shell::VisualizzoIndicazioneChiave(1, StatiMacchina(2));
    shell::VisualizzoIndicazioneMarcia(99, StatiMacchina(3));
    LabDia(0).setCaption(Testo(QStringLiteral("LABDIA.0")));
    Cancella.setCaption(Tasto("CANCELLA"));
    Rileggi.setCaption(Tasto("RILEGGI"));
    Esci.setCaption(Tasto("ESCI"));
    MemErrori.setCaption(Tasto("REPORT"));
    Calibrazione.setCaption(Tasto("TARATURA"));
    LabCal(0).setCaption(Testo(QStringLiteral("LABCAL.0")));
    for (int i : {0, 1})
        AbilitoDisabilito(i).setCaption(Testo(QStringLiteral("ABILITODISABILITO.") + QString::number(i)));
    Avanzate.setCaption(Tasto("AVANZATE"));
    PAggiuntivi.setCaption(Tasto("AGGIUNTIVI"));
    TastoOK1.setCaption(Tasto("OK"));
    for (int c = 0; c < MappaErrori.Cols(); ++c) {
        MappaErrori.setTextMatrix(0, c, Testo(QStringLiteral("MAPPAERRORI.") + QString::number(c)));
        MappaErrori.setCellAlignment(0, c, Qt::AlignCenter);
    }
}

void Diagnostica::Apertura()
{
    shell::stato().VideataAttiva = CodiceDiagnostica;
    const QColor sfondo = shell::ColoreQt(shell::edizione().ColoreSfondo);
    screens::ColoroSfondo(*this, sfondo);
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    ImpostoTesti();
    ImpostoTestiBox();

    const auto &link = kline::stato();
    versioneSoftware_ = kline::VersioneSoftwareDa(link.IdentificazioneECU.SoftwareCentralina);
    d().TabellaDiagnosiPronta = diagnostics::InitCodiciDiagnostica(versioneSoftware_);
    diagnostics::SegnaloDatabaseRiparato();
    calibrazioneNonLetta_.clear();
    if (d().TabellaDiagnosiPronta) {
        try {
            diagnostics::PrendoDatiFile();
            catalogo_.Segnalo();
            areaLetta_ = diagnostics::LeggoAreaDiagnosi();
        } catch (const ecu::ErroreFile &e) {
            // Without the calibration read the calibration cannot open.
            qCWarning(logDiagnostica) << "diagnostic calibration not loaded:" << e.what();
            d().TabellaDiagnosiPronta = false;
            if (e.causa())
                calibrazioneNonLetta_ =
                    RifiutoFileLavoro::Testo(shell::TestoCausaFile(*e.causa()));
        }
    }
    diagnosiModificataLetta_ = shell::stato().DiagnosiModificata;
    salvataInApertura_ = false;
    const bool diagV1 = shell::edizione().EdizioneDIAGV1;
    // A calibration greyed for a catalogue that does not open says so, with its file.
    chiusa_ = diagV1 ? std::nullopt : diagnostics::MotivoCalibrazioneChiusa(link.CentralinaModificabile);
    MostroMessaggioFisso();
    Calibrazione.setVisible(!diagV1);
    Calibrazione.setEnabled(!diagV1 && link.CentralinaModificabile && d().TabellaDiagnosiPronta);

    CalibrazioneCambiata = false;
    auto &s = kline::stato();
    s.CodaMessaggi.Fermo();
    s.MessaggiCiclici.fill({});
    s.MessaggiCiclici[0] = kline::CreoTrama(kline::RichiestaMantenimento());
    s.PosCiclico = 0;
    s.IntervalloCiclico = IntervalloMantenimento;
    s.TimeOutCiclico = s.Parametri.Tempo_TP;
    shell::stato().ModificheVideata = false;
    d().ModoReport = false;

    kline::ListaRichieste &lista = s.SequenzaMessaggi;
    lista.Svuoto();
    lista.MessaggioLista[0] = kline::RichiestaLettura(0xC5);
    lista.MessaggioLista[1] = diagnostics::RichiestaListaErrori();
    for (int i : {0, 1}) {
        lista.CodiceLista[std::size_t(i)] = diagnostics::CodiceLetturaGuasti;
        lista.TimeOutLista[std::size_t(i)] = TimeOutLettura;
    }
    lista.PosizioneLista = 0;
    Disposizione();
    AvvisoLettura();
    kline::ImpostoMessaggioDifferito(lista.MessaggioLista[0], diagnostics::CodiceLetturaGuasti, TimeOutLettura, IntervalloInvio);
}

void Diagnostica::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    screens::DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);
    const int cimaTasti = h - AltezzaTasto * 12 / 10;
    const int passo = LarghezzaTasto * 12 / 10;
    Esci.Move(w / 2 - LarghezzaTasto / 2, cimaTasti);
    Rileggi.Move(Esci.Left() - passo, cimaTasti);
    Cancella.Move(Rileggi.Left() - passo, cimaTasti);
    Calibrazione.Move(Esci.Left() + passo, cimaTasti);
    MemErrori.Move(Calibrazione.Left() + passo, cimaTasti);
    for (platform::CommandButton *b : {&Esci, &Rileggi, &Cancella})
        b->setVisible(true);
    // With the calibration panel open the screen cannot be left nor the memory read.
    if (!BoxCal.Visible()) {
        Esci.setEnabled(true);
        Rileggi.setEnabled(true);
    }
    // Clearing waits for a list read: the first layout disables it, a later resize leaves it.
    if (primaDisposizione_)
        Cancella.setEnabled(false);
    primaDisposizione_ = false;

    // Grid, message line and text boxes; a window too small for them keeps the rest as it is.
    const int sinistra = w / 100;
    const int larghezza = w - 2 * sinistra;
    const int cimaSegnalazione = cimaTasti - AltezzaSegnalazione1 * 3 / 2;
    const int altezzaGriglia = (cimaSegnalazione - CimaGriglia - AltezzaSegnalazione1 / 2 - 675) / 2;
    if (larghezza <= 0 || altezzaGriglia <= 0)
        return;
    Segnalazione1.Move(sinistra, cimaSegnalazione, larghezza, AltezzaSegnalazione1);
    MappaErrori.Move(sinistra, CimaGriglia, larghezza, altezzaGriglia);
    const int larghezzaGriglia = MappaErrori.Width();
    for (int c = 0; c < 4; ++c)
        MappaErrori.setColWidth(c, int(std::lround(larghezzaGriglia * (c == 0 ? 0.17 : c == 1 ? 0.25 : 0.27))));
    const int larghezzaBox = larghezza / 2 - 50;
    const int cimaBox = cimaSegnalazione - AltezzaSegnalazioneCal / 2 - altezzaGriglia;
    if (larghezzaBox <= 0)
        return;
    GuidaDiagnosi.Move(sinistra, cimaBox, larghezzaBox, altezzaGriglia);
    ContestoAss.Move(sinistra + larghezza - larghezzaBox, cimaBox, larghezzaBox, altezzaGriglia);
    const int cimaConteggio = (CimaGriglia + altezzaGriglia + cimaBox - AltezzaEtichetta) / 2;
    LabDia(0).Move(sinistra, cimaConteggio);
    DispongoConteggio();
    BoxCal.Move(sinistra, CimaGriglia, larghezza, cimaSegnalazione + AltezzaSegnalazione1 - CimaGriglia);
    DisponoPannello();
}

void Diagnostica::DispongoConteggio()
{
    const int cima = LabDia(0).Top();
    DuePunti(20).Move(LabDia(0).Left() + LabDia(0).Width(), cima);
    const int sinistra = DuePunti(20).Left() + DuePunti(20).Width();
    // A count only partly read says so in words: the label grows to them, within the screen.
    const int testo = platform::pixelsToTwips(NErrori.sizeHint().width()) + 90;
    const int spazio = ScaleWidth() - sinistra - LabDia(0).Left();
    NErrori.Move(sinistra, cima, std::max(LarghezzaConteggio, std::min(testo, spazio)), AltezzaEtichetta);
}

// Inside the panel: OK centred at the bottom with the message line over it, the two boxes
// over the bottom part, the list down to the boxes' top and its four buttons under it.
void Diagnostica::DisponoPannello()
{
    const int w = BoxCal.Width(), h = BoxCal.Height();
    TastoOK1.Move(w / 2 - TastoOK1.Width() / 2, h - TastoOK1.Height() * 12 / 10);
    Segnalazione.Move(w * 5 / 100, TastoOK1.Top() - TastoOK1.Height() / 2 - Segnalazione.Height(), w * 9 / 10,
                      Segnalazione.Height());
    // A closed box waits at the bottom; an open one covers the panel.
    for (platform::Frame *f : {&BoxDati, &BoxAggiuntivi})
        if (f->Visible())
            f->Move(240, 240, w - 480, h - 480);
        else
            f->Move(240, h - AltezzaBoxPannello - 240, w - 480, AltezzaBoxPannello);
    const int sinistra = 240;
    const int cimaBox = h - AltezzaBoxPannello - 240;
    const int cima = LabCal(0).Top() + LabCal(0).Height();
    const int larghezza = w - 2 * sinistra, altezza = cimaBox - cima;
    if (larghezza <= 0 || altezza <= 0)
        return;
    CalibraErrori.Move(sinistra, cima, larghezza, altezza);
    LabCal(0).Move(sinistra, LabCal(0).Top(), larghezza, LabCal(0).Height());
    platform::CommandButton &primo = AbilitoDisabilito(0);
    const int cimaTasti = cima + altezza + primo.Height() / 2;
    const int passo = (larghezza - 4 * primo.Width()) / 3;
    primo.Move(sinistra, cimaTasti);
    PAggiuntivi.Move(sinistra + larghezza - PAggiuntivi.Width(), cimaTasti);
    AbilitoDisabilito(1).Move(primo.Left() + primo.Width() + passo, cimaTasti);
    Avanzate.Move(AbilitoDisabilito(1).Left() + AbilitoDisabilito(1).Width() + passo, cimaTasti);
}

// ---- the fault view ------------------------------------------------------------------------

void Diagnostica::CambioRiga()
{
    if (shell::stato().ModificheVideata || !MappaErrori.Enabled() || MappaErrori.Rows() < 2)
        return;
    d().ModoReport = false;
    RestringoSelezione();
    GuidaDiagnosi.setText(QString());
    ContestoAss.setText(QString());
    const int riga = MappaErrori.Row();
    if (riga < 1 || riga - 1 >= diagnostics::NumeroErroriMemorizzati)
        return;
    // The installer's own choice is tried again whatever failed before.
    contestiSenzaRisposta_ = 0;
    if (const auto richiesta = diagnostics::RichiestaContesto(d().ErroriMemorizzati[std::size_t(riga - 1)].CodiceErrore))
        kline::ImpostoMessaggioDifferito(*richiesta, diagnostics::CodiceContesto, TimeOutLettura, IntervalloInvio);
}

// Only one cell, and so one row, is ever selected.
void Diagnostica::RestringoSelezione()
{
    if (MappaErrori.RowSel() != MappaErrori.Row())
        MappaErrori.setRowSel(MappaErrori.Row());
    if (MappaErrori.ColSel() != MappaErrori.Col())
        MappaErrori.setColSel(MappaErrori.Col());
}

void Diagnostica::Report()
{
    contestiSenzaRisposta_ = 0;
    d().ModoReport = true;
    QFile::remove(diagnostics::PercorsoReport());
    shell::CreoPercorso(diagnostics::CartellaReport() + u'/');
    AvvisoLettura();
    auto &lista = kline::stato().SequenzaMessaggi;
    lista.PosizioneLista = 1;
    kline::ImpostoMessaggioDifferito(lista.MessaggioLista[1], lista.CodiceLista[1], lista.TimeOutLista[1],
                                     IntervalloInvio);
}

void Diagnostica::Rileggo()
{
    LeggoLista(true);
}

void Diagnostica::LeggoLista(bool avviso)
{
    if (!kline::stato().Collegato)
        return;
    contestiSenzaRisposta_ = 0;
    d().ModoReport = false;
    if (avviso)
        AvvisoLettura();
    auto &lista = kline::stato().SequenzaMessaggi;
    lista.PosizioneLista = 1;
    kline::ImpostoMessaggioDifferito(lista.MessaggioLista[1], lista.CodiceLista[1], lista.TimeOutLista[1],
                                     IntervalloInvio);
}

void Diagnostica::Cancello()
{
    if (!kline::stato().Collegato)
        return;
    const QString testo = shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_60"));
    const QString titolo = shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1"));
    // No is the default: an Enter answered without reading clears nothing.
    if (shell::VisualizzoMessaggio(testo, shell::Tasti::SiNo | shell::Tasti::IconaDomanda, titolo, 1)
        != shell::Risposta::Si)
        return;
    kline::ImpostoMessaggioDifferito(diagnostics::RichiestaCancellazione(), diagnostics::CodiceCancellazione, TimeOutLettura, IntervalloInvio);
}

// ---- answers -------------------------------------------------------------------------------

void Diagnostica::LeggoListaErrori(const QByteArray &risposta)
{
    auto &s = kline::stato();
    if (s.CodiceRichiesta != diagnostics::CodiceLetturaGuasti)
        return;
    s.TimeOutReq.fermo();
    // The installation set read before the list took the sensor codes' values from the
    // catalogue.
    catalogo_.Segnalo();
    const diagnostics::ListaErrori lista = diagnostics::DecodificoListaErrori(risposta);
    // The list shows what the ECU stores now: what an earlier exchange told is over.
    FineAvvisoScambio(true);
    if (d().ModoReport) {
        if (const std::optional<diagnostics::ReportNonScritto> nonScritto = diagnostics::CreoReport(
                diagnostics::PercorsoReport(),
                diagnostics::IntestazioneReport(platform::clock().today(), diagnostics::SeparatoreData(), s.IdentificazioneECU, lista.ricevuti))) {
            qCWarning(logDiagnostica) << "report not created:" << nonScritto->file << nonScritto->errore;
            AvvisoScambio(TestoReportNonScritto(*nonScritto));
            d().ModoReport = false;
        }
    }
    // A count the answer holds fewer codes of is told with the number listed.
    const int elencati = std::min(int(lista.voci.size()), diagnostics::NumeroErroriMemorizzati);
    NErrori.setCaption(elencati < lista.ricevuti
                           ? TestoD93(QStringLiteral("NERRORI.PARZIALE"), {QString::number(lista.ricevuti), QString::number(elencati)})
                           : QString::number(lista.ricevuti));
    DispongoConteggio();

    MappaErrori.setEnabled(false);
    MappaErrori.setRows(1);
    GuidaDiagnosi.setText(QString());
    ContestoAss.setText(QString());
    for (int i = 0; i < diagnostics::NumeroErroriMemorizzati; ++i) {
        diagnostics::ErroreMemorizzato &voce = d().ErroriMemorizzati[std::size_t(i)];
        if (i >= int(lista.voci.size())) {
            voce = diagnostics::ErroreMemorizzato();
            continue;
        }
        voce = lista.voci[std::size_t(i)];
        d().UltimaRigaErrore = diagnostics::DescrivoErrore(voce);
        const diagnostics::RigaErrore &r = d().UltimaRigaErrore;
        const int riga = MappaErrori.Rows();
        MappaErrori.setRows(riga + 1);
        const QString celle[] = {voce.CodiceErrore, r.NomeErrore, r.TestoTipo, r.TestoStato};
        for (int c = 0; c < 4; ++c)
            MappaErrori.setTextMatrix(riga, c, celle[c]);
        MappaErrori.setCellBackColor(riga, 3, r.ColoreCella);
        MappaErrori.setCellForeColor(riga, 3, r.ColoreCarattere);
    }
    MappaErrori.setEnabled(true);
    for (platform::Frame *f : {&BoxCal, &BoxAggiuntivi, &BoxDati}) {
        f->setEnabled(false);
        f->setVisible(false);
    }
    for (platform::CommandButton *b : {&Rileggi, &MemErrori, &Esci})
        b->setEnabled(true);
    // An empty memory has nothing to clear: the count 0 beside the grid says so.
    Cancella.setEnabled(diagnostics::MemoriaDaCancellare(lista));
    Calibrazione.setEnabled(!shell::edizione().EdizioneDIAGV1 && s.CentralinaModificabile
                            && d().TabellaDiagnosiPronta);
    platform::Attendo(kline::PausaTraMessaggi());
    s.PossoInviare = false;

    if (lista.voci.empty()) {
        FineScambio();
        return;
    }
    // After two context requests in a row that the ECU left unanswered, none is asked for by
    // itself after the rebuild: asking again would only start the next rebuild.
    if (contestiSenzaRisposta_ >= MassimoContestiSenzaRisposta) {
        const bool report = d().ModoReport;
        d().ModoReport = false;
        FineScambio();
        if (report)
            AvvisoScambio(Testo(QStringLiteral("SEGNALAZIONE1.13")));
        else
            AvvisoScambio(Testo(QStringLiteral("SEGNALAZIONE1.12")), FineAvviso::Contesto);
        return;
    }
    shell::stato().ModificheVideata = true;
    MappaErrori.setRow(1);
    MappaErrori.setCol(0);
    shell::stato().ModificheVideata = false;
    d().IndiceContesto = 0;
    InvioContesto(0, d().ModoReport ? diagnostics::CodiceContestoReport : diagnostics::CodiceContesto);
}

void Diagnostica::LeggoContestoErrore(const QByteArray &risposta)
{
    auto &s = kline::stato();
    const int codice = s.CodiceRichiesta;
    if (codice != diagnostics::CodiceContesto && codice != diagnostics::CodiceContestoReport)
        return;
    s.TimeOutReq.fermo();
    contestiSenzaRisposta_ = 0;
    FineAvvisoScambio(false);
    const diagnostics::ContestoErrore contesto = diagnostics::DecodificoContesto(risposta, CodiceChiesto());
    const QString righe = diagnostics::RigheContesto(contesto, IniezioneLiquida());
    const QString guida = contesto.stato ? diagnostics::LeggoDescrizioneErrore(contesto.codice, *contesto.stato) : QString();
    const bool report = codice == diagnostics::CodiceContestoReport;
    const int indice = d().IndiceContesto;
    if (!report || indice == 0) {
        const QString testata = QStringLiteral("- ") + contesto.codice + QStringLiteral(" -\r\n");
        ContestoAss.setText(testata + righe);
        GuidaDiagnosi.setText(testata + guida);
    }
    if (!report) {
        FineScambio();
        // The grid takes the keyboard; the context it would ask for is the one just shown.
        fuocoSenzaContesto_ = true;
        FuocoGriglia();
        fuocoSenzaContesto_ = false;
        return;
    }

    // The section of the entry asked for; when the ECU answered for another code, the whole
    // section is that code's, so that it never mixes two codes.
    diagnostics::ErroreMemorizzato voce = d().ErroriMemorizzati[std::size_t(indice)];
    if (voce.CodiceErrore != contesto.codice)
        voce = {contesto.codice, contesto.stato.value_or(0)};
    d().UltimaRigaErrore = diagnostics::DescrivoErrore(voce);
    if (const std::optional<diagnostics::ReportNonScritto> nonScritto
        = diagnostics::AggiungoReport(diagnostics::PercorsoReport(), diagnostics::SezioneReport(voce.CodiceErrore, d().UltimaRigaErrore, guida, righe))) {
        qCWarning(logDiagnostica) << "report not written:" << nonScritto->file << nonScritto->errore;
        d().ModoReport = false;
        FineReport(TestoReportNonScritto(*nonScritto));
        return;
    }
    const bool ultima = indice >= diagnostics::NumeroErroriMemorizzati - 1;
    if (!ultima)
        d().IndiceContesto = indice + 1;
    if (ultima || d().ErroriMemorizzati[std::size_t(d().IndiceContesto)].Vuoto()) {
        FineReport(TestoReportScritto());
        return;
    }
    InvioContesto(d().IndiceContesto, diagnostics::CodiceContestoReport);
}

void Diagnostica::GestiscoCancellazioneErrori(const QByteArray &risposta)
{
    auto &s = kline::stato();
    if (risposta.size() < 3 || std::uint8_t(risposta[1]) != 0xFF || std::uint8_t(risposta[2]) != 0x00
        || s.CodiceRichiesta != diagnostics::CodiceCancellazione)
        return;
    s.TimeOutReq.fermo();
    Cancella.setEnabled(false);
    MappaErrori.setRows(1);
    GuidaDiagnosi.setText(QString());
    ContestoAss.setText(QString());
    // The memory is empty now: no stored faults.
    NErrori.setCaption(QString::number(0));
    DispongoConteggio();
    // What an earlier clearing told (refused, or its outcome not known) is over.
    if (avviso_)
        MostroMessaggioFisso();
    FineScambio();
}

// The context request of entry indice sent at once, under codice, with the keep-alive's
// answer time-out.
void Diagnostica::InvioContesto(int indice, int codice)
{
    const auto richiesta = diagnostics::RichiestaContesto(d().ErroriMemorizzati[std::size_t(indice)].CodiceErrore);
    if (!richiesta)
        throw ecu::ErroreRisposta("fault entry without a code");
    kline::InvioRichiesta(*richiesta, codice, kline::stato().Parametri.Tempo_TP);
}

// The exchange over: request code -1, the list inactive, the screen enabled, the default
// pointer, sending allowed.
void Diagnostica::FineScambio()
{
    kline::ConcludoLista(kline::stato().SequenzaMessaggi);
    Abilito();
}

// The report's end, written or given up: the message, then the grid takes the focus (its
// focus handler asks for the context of the row selected).
void Diagnostica::FineReport(const QString &messaggio)
{
    FineScambio();
    AvvisoScambio(messaggio);
    FuocoGriglia();
}

QString Diagnostica::MessaggioFisso() const
{
    if (!d().TabellaDiagnosiPronta) {
        const auto &id = kline::stato().IdentificazioneECU;
        if (!diagnostics::CalibrazioneSupportata(versioneSoftware_, id.FlagIdentita, shell::edizione()))
            return Testo(QStringLiteral("SEGNALAZIONE1.7"));
        // The database, not the ECU, keeps the calibration from being read: its file and why.
        if (!d().FileDatabaseNonLetto.isEmpty())
            return diagnostics::TestoDatabaseNonLetto(QStringLiteral("Diagnostica"), QStringLiteral("SEGNALAZIONE1.15"),
                                         QString::fromLatin1(shell::EstensioneDiagnostica));
        if (!calibrazioneNonLetta_.isEmpty())
            return calibrazioneNonLetta_;
        return Testo(QStringLiteral("SEGNALAZIONE1.3"));
    }
    if (chiusa_)
        return TestoD93(QStringLiteral("SEGNALAZIONE1.18"),
                        {shell::PercorsoMostrato(chiusa_->file),
                         catalog::MotivoDatabase(chiusa_->esito, chiusa_->dettaglio, QString::fromLatin1(catalog::ChiavePassword))});
    // A calibration saved into the working image, by this opening or an earlier one, has not
    // reached the ECU yet (its write-back failed or was not made): the panel shows it, the
    // ECU does not hold it.
    if (CalibrazioneCambiata || diagnosiModificataLetta_)
        return Testo(QStringLiteral("SEGNALAZIONE1.4"));
    return QString();
}

QString Diagnostica::TestoReportScritto() const
{
    return Testo(QStringLiteral("SEGNALAZIONE1.6")).trimmed() + u' ' + diagnostics::PercorsoReport();
}

QString Diagnostica::TestoReportNonScritto(const diagnostics::ReportNonScritto &nonScritto) const
{
    return TestoD93(QStringLiteral("SEGNALAZIONE1.16"), {shell::PercorsoMostrato(nonScritto.file),
                                                         QString::fromLocal8Bit(std::strerror(nonScritto.errore))});
}

void Diagnostica::AvvisoLettura()
{
    AvvisoScambio(Testo(QStringLiteral("SEGNALAZIONE1.17")), FineAvviso::Lettura, Messaggio::Lettura);
}

bool Diagnostica::InLettura() const
{
    return avviso_ && riga1_.Mostra(Messaggio::Lettura);
}

void Diagnostica::MostroMessaggioFisso()
{
    avviso_.reset();
    riga1_.Scrivo(MessaggioFisso());
}

void Diagnostica::AvvisoScambio(const QString &testo, FineAvviso fine, std::optional<Messaggio> tipo)
{
    avviso_ = fine;
    riga1_.Scrivo(testo, tipo);
}

void Diagnostica::FineAvvisoScambio(bool lettura)
{
    if (!avviso_)
        return;
    if (lettura && *avviso_ == FineAvviso::DopoRilettura)
        avviso_ = FineAvviso::Lettura;
    else if (lettura || *avviso_ == FineAvviso::Contesto)
        MostroMessaggioFisso();
}

// The keyboard to the grid when it lists a code.
void Diagnostica::FuocoGriglia()
{
    if (MappaErrori.Rows() > MappaErrori.FixedRows())
        MappaErrori.setFocus(Qt::OtherFocusReason);
}

// ---- the calibration panel ----------------------------------------------------------------

// The ECU's software reaches the diagnostic calibration: the list and its editing buttons.
bool Diagnostica::PannelloAbilitato() const
{
    return versioneSoftware_ >= diagnostics::VersioneMinimaTabella(shell::edizione());
}

void Diagnostica::AproCalibrazione()
{
    Segnalazione.setCaption(QString());
    BoxCal.setCaption(Testo(QStringLiteral("BOXCAL.CAPTION")));
    {
        // Filling the list checks its rows without running the enabling rules.
        const QSignalBlocker quieto(&CalibraErrori);
        CalibraErrori.Clear();
        const QString estensione = QString::fromLatin1(shell::EstensioneDiagnostica);
        for (const diagnostics::CodiceDiagnosi &codice : d().TabellaDiagnosi) {
            if (!codice.PrevistoImpianto)
                continue;
            const QString nome = shell::LeggoTesto(codice.Codice.trimmed(), QStringLiteral("NOME"), estensione);
            CalibraErrori.AddItem(codice.Codice + QStringLiteral(" - ") + nome);
            CalibraErrori.setChecked(CalibraErrori.ListCount() - 1, codice.Abilitato == 1);
        }
        if (CalibraErrori.ListCount() > 0)
            CalibraErrori.setListIndex(0);
    }
    apertaCon_ = diagnostics::FotoCalibrazione();
    AbilitoDisabilito(1).setEnabled(true);
    const bool modificabile = PannelloAbilitato();
    for (QWidget *c : std::initializer_list<QWidget *>{&CalibraErrori, &AbilitoDisabilito(0), &Avanzate, &PAggiuntivi})
        c->setEnabled(modificabile);
    BoxCal.setEnabled(true);
    BoxCal.setVisible(true);
    BoxCal.raise();
    StatoTastoCancella = Cancella.Enabled();
    for (platform::CommandButton *b : {&Cancella, &Rileggi, &MemErrori, &Calibrazione, &Esci})
        b->setEnabled(false);
    MappaErrori.setEnabled(false);
    if (CalibraErrori.Enabled())
        CalibraErrori.setFocus(Qt::OtherFocusReason);
    else
        AbilitoDisabilito(1).setFocus(Qt::OtherFocusReason);
}

int Diagnostica::CodiceSelezionato() const
{
    const int riga = CalibraErrori.ListIndex();
    return riga < 0 ? -1 : diagnostics::PuntatoreDiagnosi(CalibraErrori.List(riga).left(diagnostics::LunghezzaCodice));
}

void Diagnostica::SpuntoCodice(int riga)
{
    if (!CalibraErrori.Enabled() || riga < 0 || riga >= CalibraErrori.ListCount())
        return;
    const int k = diagnostics::PuntatoreDiagnosi(CalibraErrori.List(riga).left(diagnostics::LunghezzaCodice));
    if (k < 0)
        return;
    const diagnostics::Spunta esito = diagnostics::ApplicoSpunta(k, CalibraErrori.Checked(riga), versioneSoftware_);
    if (esito.esito == diagnostics::EsitoSpunta::Accettata)
        return;
    {
        const QSignalBlocker quieto(&CalibraErrori);
        CalibraErrori.setChecked(riga, esito.spuntata);
    }
    if (esito.esito == diagnostics::EsitoSpunta::VersioneBassa) {
        const int minima = diagnostics::VersioneMinimaCodice(d().TabellaDiagnosi[std::size_t(k)], shell::edizione());
        const QString testo = diagnostics::TestoVersioneMinima(Testo(QStringLiteral("SEGNALAZIONE1.5")), minima);
        shell::VisualizzoMessaggio(testo, shell::Tasti::IconaInformazione,
                                   shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")));
    }
    CalibraErrori.setFocus(Qt::OtherFocusReason);
}

// The rows' checks as the table's enable bits say, quietly.
void Diagnostica::SpunteDaTabella()
{
    const QSignalBlocker quieto(&CalibraErrori);
    for (int riga = 0; riga < CalibraErrori.ListCount(); ++riga) {
        const int k = diagnostics::PuntatoreDiagnosi(CalibraErrori.List(riga).left(diagnostics::LunghezzaCodice));
        if (k >= 0)
            CalibraErrori.setChecked(riga, d().TabellaDiagnosi[std::size_t(k)].Abilitato == 1);
    }
}

void Diagnostica::AzioneCodici(int indice)
{
    const bool abilitata = CalibraErrori.Enabled();
    const int riga = CalibraErrori.ListIndex();
    CalibraErrori.setEnabled(false);
    if (indice == 0)
        diagnostics::RipristinoPredefiniti(versioneSoftware_);
    else
        diagnostics::DisabilitoTutti();
    SpunteDaTabella();
    CalibraErrori.setEnabled(abilitata);
    if (riga >= 0 && riga < CalibraErrori.ListCount()) {
        const QSignalBlocker quieto(&CalibraErrori);
        CalibraErrori.setListIndex(riga);
    }
}

void Diagnostica::ConfermoCalibrazione()
{
    // The calibration counts as changed once it is saved into the working image: a save
    // refused (a value outside its limits) or failed leaves it as it stood.
    if (!diagnostics::ControlloCambiamenti()) {
        if (SalvoCalibrazione()) {
            CalibrazioneCambiata = false;
            ChiudoCalibrazione();
        }
        return;
    }
    const QString sezione = QStringLiteral("SEGNALAZIONI");
    const int risposta = shell::VisualizzoMessaggio(
        shell::LeggoTesto(sezione, QStringLiteral("SEGNALAZIONE_55")), shell::Tasti::SiNoAnnulla | shell::Tasti::IconaDomanda,
        shell::LeggoTesto(sezione, QStringLiteral("TITOLO_1")), 0);
    if (risposta == shell::Risposta::Si) {
        QString messaggio;
        if (!diagnostics::ControlloDati(messaggio)) {
            Segnalazione.setCaption(Testo(QStringLiteral("SEGNALAZIONE1.0")) + u' ' + messaggio);
            return;
        }
        if (SalvoCalibrazione()) {
            CalibrazioneCambiata = true;
            ChiudoCalibrazione();
        }
    } else if (risposta == shell::Risposta::No) {
        // What this opening saved into the working image is taken back with the values: the
        // image holds again the very words read when the screen opened, and is as much
        // changed as it was then. A restore that fails keeps the panel open with its message.
        if (salvataInApertura_ && areaLetta_) {
            if (!EsitoImmagine(diagnostics::RimettoAreaDiagnosi(*areaLetta_)))
                return;
            salvataInApertura_ = false;
            shell::stato().DiagnosiModificata = diagnosiModificataLetta_;
        }
        CalibrazioneCambiata = false;
        diagnostics::RipristinoLetti();
        ChiudoCalibrazione();
    }
}

// The panel left without OK: the calibration in memory as the panel found it, nothing written;
// the line and the screen as after any closing of the panel.
void Diagnostica::LascioCalibrazione()
{
    if (apertaCon_)
        diagnostics::RimettoCalibrazione(*apertaCon_);
    ChiudoCalibrazione();
}

// The calibration into the working image; a save refused or failed is told in the panel,
// which stays open with the calibration as edited.
bool Diagnostica::SalvoCalibrazione()
{
    if (!EsitoImmagine(diagnostics::SalvoTarature()))
        return false;
    salvataInApertura_ = true;
    return true;
}

bool Diagnostica::EsitoImmagine(const diagnostics::EsitoSalvataggio &esito)
{
    using Tipo = diagnostics::EsitoSalvataggio::Tipo;
    switch (esito.tipo) {
    case Tipo::Salvato:
        return true;
    case Tipo::FuoriParola:
        Segnalazione.setCaption(Testo(QStringLiteral("SEGNALAZIONE1.0")) + QStringLiteral(" (") + esito.dettaglio + u')');
        break;
    case Tipo::SenzaDiagnosi:
        Segnalazione.setCaption(Testo(QStringLiteral("SEGNALAZIONE1.10")));
        break;
    case Tipo::ErroreFile:
        Segnalazione.setCaption(Testo(QStringLiteral("SEGNALAZIONE1.9")) + u' ' + esito.dettaglio);
        break;
    }
    qCWarning(logDiagnostica) << "working image not written:" << int(esito.tipo) << esito.dettaglio;
    return false;
}

void Diagnostica::ChiudoCalibrazione()
{
    // The line says where the calibration stands: saved into the working image, by this
    // opening or by an earlier one, and not yet written back to the ECU.
    MostroMessaggioFisso();
    MappaErrori.setEnabled(true);
    BoxCal.setEnabled(false);
    BoxCal.setVisible(false);
    Cancella.setEnabled(StatoTastoCancella);
    for (platform::CommandButton *b : {&Rileggi, &MemErrori, &Esci})
        b->setEnabled(true);
    Calibrazione.setEnabled(!shell::edizione().EdizioneDIAGV1 && kline::stato().CentralinaModificabile
                            && d().TabellaDiagnosiPronta);
    // The keys go back to Calibrazione when it can be pressed again, else to Esci.
    (Calibrazione.Enabled() ? Calibrazione : Esci).setFocus(Qt::OtherFocusReason);
    // The line keeps the calibration's outcome while the list is read again.
    LeggoLista(false);
}

void Diagnostica::BloccoPannello(bool bloccato)
{
    const bool modificabile = !bloccato && PannelloAbilitato();
    for (QWidget *c : std::initializer_list<QWidget *>{&CalibraErrori, &AbilitoDisabilito(0), &Avanzate, &PAggiuntivi})
        c->setEnabled(modificabile);
    AbilitoDisabilito(1).setEnabled(!bloccato);
    TastoOK1.setEnabled(!bloccato);
    TastoOK1.setVisible(!bloccato);
    if (!bloccato && CalibraErrori.Enabled())
        CalibraErrori.setFocus(Qt::OtherFocusReason);
}

// ---- leaving and link steps ----------------------------------------------------------------

void Diagnostica::Esco()
{
    if (chiusura_)
        return;
    chiusura_ = true;
    const bool salvo = CalibrazioneCambiata;
    if (QWidget *area = shell::AreaVideate())
        area->window()->setWindowTitle(shell::TitoloFinestraPrincipale());
    kline::FermoSequenze();
    shell::ChiudoVideata(*this, false);
    if (salvo)
        shell::AproSalvataggio(QStringLiteral("2"), QString());
}

void Diagnostica::TornoAlMenuPrincipale()
{
    Esco();
}

void Diagnostica::Abilito()
{
    tastiera_.Abilito();
}

void Diagnostica::TimeOutRichiesta(int codice)
{
    if (codice < diagnostics::PrimoCodiceDiagnostica || codice > diagnostics::UltimoCodiceDiagnostica)
        return;
    if (codice == diagnostics::CodiceContesto || codice == diagnostics::CodiceContestoReport)
        ++contestiSenzaRisposta_;
    // A clearing without answer may or may not have been carried out: the list read again
    // after the rebuild shows what the ECU stores, and the line says why it is read.
    if (codice == diagnostics::CodiceCancellazione)
        AvvisoScambio(Testo(QStringLiteral("SEGNALAZIONE1.14")), FineAvviso::DopoRilettura);
    else if (codice == diagnostics::CodiceLetturaGuasti && InLettura())
        MostroMessaggioFisso();
    Abilito();
    Cancella.setEnabled(false);
    Esci.setEnabled(true);
}

void Diagnostica::RinunciaNegativa(int codice)
{
    Abilito();
    // A clearing the ECU refused is told on the screen: the list still shows the faults.
    if (codice == diagnostics::CodiceCancellazione)
        AvvisoScambio(Testo(QStringLiteral("SEGNALAZIONE1.11")));
    else if (codice == diagnostics::CodiceLetturaGuasti && InLettura())
        MostroMessaggioFisso();
}

// ---- registration --------------------------------------------------------------------------

void RegistroDiagnostica()
{
    screens::RegistroVideataAperta<Diagnostica>(QStringLiteral("Diagnostica"), CodiceDiagnostica, diagnostics::PrimoCodiceDiagnostica,
                                                diagnostics::UltimoCodiceDiagnostica);
    const auto gestore = [](void (Diagnostica::*metodo)(const QByteArray &), const char *servizio) {
        return [metodo, servizio](const QByteArray &risposta) {
            Diagnostica *v = DiagnosticaAperta();
            if (!v || shell::stato().VideataAttiva != CodiceDiagnostica) {
                qCInfo(logDiagnostica) << servizio << "with no diagnostics screen in front:" << risposta.toHex(' ');
                return;
            }
            (v->*metodo)(risposta);
        };
    };
    kline::RegistroGestoreServizio(0x58, gestore(&Diagnostica::LeggoListaErrori, "0x58"));
    kline::RegistroGestoreServizio(0x57, gestore(&Diagnostica::LeggoContestoErrore, "0x57"));
    kline::RegistroGestoreServizio(0x54, gestore(&Diagnostica::GestiscoCancellazioneErrori, "0x54"));
}

} // namespace screens
