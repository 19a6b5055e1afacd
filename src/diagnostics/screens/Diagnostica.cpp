/*
 * Runs the diagnostics screen: it reads the stored fault codes from the ECU, shows them in a grid
 * with the context of the selected one, clears them and writes a report. Apertura prepares the
 * fault table and starts the first request; the answers come back through the handlers set up by
 * RegistroDiagnostica. CodiceRichiesta in the link state tells which answer is awaited, and an
 * answer to another request is ignored. ModoReport and IndiceContesto carry a report from one
 * answer to the next. Enabled() of the grid, ModificheVideata and fuocoSenzaContesto_ keep
 * selection changes made by the code from sending requests of their own.
 */
#include "diagnostics/screens/Diagnostica.h"

#include "diagnostics/CalibrazioneImmagine.h"
#include "diagnostics/MemoriaGuasti.h"
#include "diagnostics/Stato.h"
#include "diagnostics/TabellaDiagnosi.h"
#include "ecu/FileLavoro.h"
#include "ecu/Parametri.h"
#include "ecu/Risposta.h"
#include "ecu/Stato.h"
#include "link/Collegamento.h"
#include "link/Parametri5Baud.h"
#include "link/Richieste.h"
#include "link/StatoLink.h"
#include "link/Trama.h"
#include "platform/Clock.h"
#include "screens/Disposizione.h"
#include "screens/shell/SeqFasato.h"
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

#include <cmath>

namespace diagnostics {

namespace {

Q_LOGGING_CATEGORY(logDiagnostica, "diagnostics.screen")

constexpr int TimeOutLettura = 2000;
// Handed over with each deferred request; InvioContesto sends directly and does not use it.
constexpr int IntervalloInvio = 100;
// Interval of the cyclic 0x3E message set up in Apertura.
constexpr int IntervalloMantenimento = 300;

// Designed geometry (twips).
constexpr int CimaGriglia = 840;
constexpr int LarghezzaTasto = 1815, AltezzaTasto = 495;
constexpr int AltezzaSegnalazione1 = 735;
constexpr int AltezzaEtichetta = 255;
// The calibration frame's message label, over which the two text boxes end.
constexpr int AltezzaSegnalazioneCal = 255;

// The screen now open, not owned. The constructor sets it and the destructor clears it; the link
// handlers look it up at each call, because they stay registered when no screen exists.
Diagnostica *aperta = nullptr;

StatoDiagnostica &d()
{
    return stato();
}

QString TestoD93(const QString &chiave)
{
    return shell::LeggoTesto(QStringLiteral("Diagnostica"), chiave, QString::fromLatin1(shell::EstensioneDiagnostica));
}

QString Tasto(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("TASTI"), QString::fromLatin1(chiave));
}

// The code asked for by the context request in flight; "" when none is known.
QString CodiceChiesto()
{
    // The message has three bytes: service 0x17 and the two bytes of the code. The casts keep a
    // byte such as 0x85 from turning negative where char is signed. Any other request gives an
    // empty text.
    const QByteArray &r = kline::stato().UltimaRichiesta.Messaggio;
    if (r.size() != 3 || std::uint8_t(r[0]) != 0x17)
        return QString();
    return TestoCodice(std::uint8_t(r[1]), std::uint8_t(r[2]));
}

// Bit 2 of the installation byte: a liquid-injection installation.
bool IniezioneLiquida()
{
    // The byte is stored as a floating-point value, so it is rounded before the bit is tested:
    // 5.9999 counts as 6, and 6 & 4 is not zero; 8 & 4 is.
    return (int(std::lround(ecu::parametri().TipoImpianto.Valore)) & 0x04) != 0;
}

} // namespace

Diagnostica *DiagnosticaAperta()
{
    return aperta;
}

Diagnostica::Diagnostica(QWidget *parent) : platform::Form(parent)
{
    setObjectName(QStringLiteral("Diagnostica"));
    // The order matters: the controls must exist before the handlers and the layout use them, and
    // Resize must be set before Apertura sizes the screen. Apertura comes last because it already
    // starts the exchange with the ECU.
    aperta = this;
    CreoControlli();
    ImpostoGestori();
    Resize = [this] { Disposizione(); };
    ecu::ImpostoVideataInFronte(this);
    shell::ImpostoUscitaVideata(*this, [this] { Esco(); });
    Apertura();
}

Diagnostica::~Diagnostica()
{
    // Both pointers are cleared only while they still refer to this screen, so the end of an old
    // one does not erase a newer one.
    if (aperta == this)
        aperta = nullptr;
    if (&ecu::videataInFronte() == this)
        ecu::ImpostoVideataInFronte(nullptr);
}

QString Diagnostica::Testo(const QString &chiave) const
{
    return TestoD93(chiave);
}

// Creates the controls at their designed places. Disposizione moves most of them again from the
// real window size, and keeps the designed places of the grid and boxes when the window is too
// small.
void Diagnostica::CreoControlli()
{
    for (int i = 0; i < 4; ++i) {
        Indicazioni.Load(i, this);
        DuePunti.Load(i, this).setCaption(QStringLiteral(": "));
        StatiMacchina.Load(i, this);
    }
    MappaErrori.setParent(this);
    MappaErrori.setCols(4);
    MappaErrori.setFixedCols(0);
    MappaErrori.setRows(1);
    MappaErrori.setFixedRows(1);
    MappaErrori.Move(120, CimaGriglia, 10815, 2805);
    LabDia.Load(0, this).Move(120, 3840, 2895, AltezzaEtichetta);
    // Index 20 is the colon of the fault count, kept apart from 0 to 3, which belong to the four
    // indicators at the top.
    DuePunti.Load(20, this).Move(3000, 3840, 255, AltezzaEtichetta);
    DuePunti(20).setCaption(QStringLiteral(":"));
    NErrori.setParent(this);
    NErrori.Move(3360, 3840, 855, AltezzaEtichetta);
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
    // The buttons start 2160 apart: 1800, 3960, 6120, 8280 and 10440. With a width of 1815 that
    // leaves 345 between them.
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
    // The calibration frames start hidden and disabled, and LeggoListaErrori puts them back in
    // that state after each list.
    for (platform::Frame *f : {&BoxCal, &BoxDati, &BoxAggiuntivi}) {
        f->setEnabled(false);
        f->setVisible(false);
    }
}

void Diagnostica::ImpostoGestori()
{
    Esci.Click = [this] { Esco(); };
    Rileggi.Click = [this] { Rileggo(); };
    Cancella.Click = [this] { Cancello(); };
    MemErrori.Click = [this] { Report(); };
    MappaErrori.RowColChange = [this] { CambioRiga(); };
    // Focus asks for the context of the current row, except while the grid is disabled, while
    // tastiera_ is restoring the focus, or when LeggoContestoErrore has just shown that context.
    MappaErrori.GotFocus = [this] {
        if (MappaErrori.Enabled() && !tastiera_.Ripristino() && !fuocoSenzaContesto_)
            CambioRiga();
    };
    MappaErrori.SelChange = [this] {
        if (MappaErrori.Enabled())
            RestringoSelezione();
    };
    // The form sees keys before the control that has the focus, so Escape works from the grid and
    // the text boxes too. It needs Esci enabled and visible, and setting tasto to 0 uses the key
    // up.
    setKeyPreview(true);
    KeyDown = [this](int &tasto, int maiuscole) {
        if (tasto == platform::key::Escape && maiuscole == 0 && Esci.Enabled() && Esci.Visible()) {
            tasto = 0;
            Esco();
        }
    };
}

void Diagnostica::ImpostoTesti()
{
    const QString titolo = Testo(QStringLiteral("CAPTION"));
    setCaption(titolo);
    // The main window takes the title of this screen; Esco gives it back its own.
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
    // Row 0 holds the headings, so the fault codes start at row 1.
    for (int c = 0; c < MappaErrori.Cols(); ++c) {
        MappaErrori.setTextMatrix(0, c, Testo(QStringLiteral("MAPPAERRORI.") + QString::number(c)));
        MappaErrori.setCellAlignment(0, c, Qt::AlignCenter);
    }
}

void Diagnostica::Apertura()
{
    // Must be set before an answer can arrive: the handlers of RegistroDiagnostica drop answers
    // while another screen is the active one.
    shell::stato().VideataAttiva = CodiceDiagnostica;
    const QColor sfondo = shell::ColoreQt(shell::edizione().ColoreSfondo);
    screens::ColoroSfondo(*this, sfondo);
    if (shell::AreaVideate())
        shell::DimensionoVideata(*this, 0);
    ImpostoTesti();

    const auto &link = kline::stato();
    versioneSoftware_ = kline::VersioneSoftwareDa(link.IdentificazioneECU.SoftwareCentralina);
    // The table has to be built before PrendoDatiFile can fill it. TabellaDiagnosiPronta ends up
    // true only when both steps succeed, and it decides whether the calibration button can be
    // used.
    d().TabellaDiagnosiPronta = InitCodiciDiagnostica();
    if (d().TabellaDiagnosiPronta) {
        try {
            PrendoDatiFile();
        } catch (const ecu::ErroreFile &e) {
            // Without the calibration read the calibration cannot open.
            qCWarning(logDiagnostica) << "diagnostic calibration not loaded:" << e.what();
            d().TabellaDiagnosiPronta = false;
        }
    }
    if (!d().TabellaDiagnosiPronta) {
        // Two causes share the message line: a calibration that is supported but could not be
        // prepared, and one this ECU or edition does not support.
        const bool supportata =
            CalibrazioneSupportata(versioneSoftware_, link.IdentificazioneECU.FlagIdentita, shell::edizione());
        Segnalazione1.setCaption(Testo(supportata ? QStringLiteral("SEGNALAZIONE1.3") : QStringLiteral("SEGNALAZIONE1.7")));
    }
    const bool diagV1 = shell::edizione().EdizioneDIAGV1;
    Calibrazione.setVisible(!diagV1);
    // Needs an edition that has the calibration, an ECU that can be modified and a table that is
    // ready. LeggoListaErrori applies the same conditions after each list.
    Calibrazione.setEnabled(!diagV1 && link.CentralinaModificabile && d().TabellaDiagnosiPronta);

    CalibrazioneCambiata = false;
    auto &s = kline::stato();
    // The queue is stopped before the cyclic messages are replaced, so nothing left from the
    // previous screen is mixed with the new ones.
    s.CodaMessaggi.Fermo();
    s.MessaggiCiclici.fill({});
    // 0x3E is the tester-present service, which keeps the diagnostic session alive between
    // requests. It is the only cyclic message left after the fill above.
    s.MessaggiCiclici[0] = kline::CreoTrama(QByteArray(1, char(0x3E)));
    s.PosCiclico = 0;
    s.IntervalloCiclico = IntervalloMantenimento;
    s.TimeOutCiclico = s.Parametri.Tempo_TP;
    shell::stato().ModificheVideata = false;
    d().ModoReport = false;

    kline::ListaRichieste &lista = s.SequenzaMessaggi;
    lista.Svuoto();
    // The length is given explicitly for a message of raw bytes. This entry opens the first
    // reading; Report and Rileggo start from position 1 and so repeat just the fault list request.
    lista.MessaggioLista[0] = QByteArray("\x21\xC5", 2);
    lista.MessaggioLista[1] = RichiestaListaErrori();
    // Both messages share one request code, the one LeggoListaErrori tests before it accepts a
    // list.
    for (int i : {0, 1}) {
        lista.CodiceLista[std::size_t(i)] = CodiceLetturaGuasti;
        lista.TimeOutLista[std::size_t(i)] = TimeOutLettura;
    }
    lista.PosizioneLista = 0;
    // Places the controls and disables Cancella before the first request is scheduled.
    Disposizione();
    kline::ImpostoMessaggioDifferito(lista.MessaggioLista[0], CodiceLetturaGuasti, TimeOutLettura, IntervalloInvio);
}

void Diagnostica::Disposizione()
{
    const int w = ScaleWidth(), h = ScaleHeight();
    screens::DisponoIndicazioni(Indicazioni, DuePunti, StatiMacchina, w);
    // Multiplying before dividing keeps the factor 1.2 in whole numbers: 495 * 12 / 10 is 594,
    // while 12 / 10 alone would be 1. The step between buttons becomes 2178 in the same way.
    const int cimaTasti = h - AltezzaTasto * 12 / 10;
    const int passo = LarghezzaTasto * 12 / 10;
    // Esci is centred and the others are placed from it, so it has to be moved first; Cancella in
    // turn needs Rileggi, and MemErrori needs Calibrazione.
    Esci.Move(w / 2 - LarghezzaTasto / 2, cimaTasti);
    Rileggi.Move(Esci.Left() - passo, cimaTasti);
    Cancella.Move(Rileggi.Left() - passo, cimaTasti);
    Calibrazione.Move(Esci.Left() + passo, cimaTasti);
    MemErrori.Move(Calibrazione.Left() + passo, cimaTasti);
    for (platform::CommandButton *b : {&Esci, &Rileggi, &Cancella})
        b->setVisible(true);
    Esci.setEnabled(true);
    Rileggi.setEnabled(true);
    // Clearing waits for a list read: the first layout disables it, a later resize leaves it.
    if (primaDisposizione_)
        Cancella.setEnabled(false);
    primaDisposizione_ = false;

    // Grid, message line and text boxes; a window too small for them keeps the rest as it is.
    const int sinistra = w / 100;
    const int larghezza = w - 2 * sinistra;
    const int cimaSegnalazione = cimaTasti - AltezzaSegnalazione1 * 3 / 2;
    // Grid and text boxes share the height left over, hence the division by 2. With h = 9000 the
    // buttons start at 8406 and the message at 7304, and each gets (7304 - 840 - 367 - 675) / 2 =
    // 2711.
    const int altezzaGriglia = (cimaSegnalazione - CimaGriglia - AltezzaSegnalazione1 / 2 - 675) / 2;
    if (larghezza <= 0 || altezzaGriglia <= 0)
        return;
    Segnalazione1.Move(sinistra, cimaSegnalazione, larghezza, AltezzaSegnalazione1);
    MappaErrori.Move(sinistra, CimaGriglia, larghezza, altezzaGriglia);
    const int larghezzaGriglia = MappaErrori.Width();
    // The shares are 0.17, 0.25, 0.27 and 0.27, together 0.96, so a small part of the width stays
    // free.
    for (int c = 0; c < 4; ++c)
        MappaErrori.setColWidth(c, int(std::lround(larghezzaGriglia * (c == 0 ? 0.17 : c == 1 ? 0.25 : 0.27))));
    // Taking 50 from each half leaves a gap of about 100 between the two boxes.
    const int larghezzaBox = larghezza / 2 - 50;
    const int cimaBox = cimaSegnalazione - AltezzaSegnalazioneCal / 2 - altezzaGriglia;
    if (larghezzaBox <= 0)
        return;
    GuidaDiagnosi.Move(sinistra, cimaBox, larghezzaBox, altezzaGriglia);
    ContestoAss.Move(sinistra + larghezza - larghezzaBox, cimaBox, larghezzaBox, altezzaGriglia);
    // Centres the count line between the grid and the boxes. In the example with h = 9000 the grid
    // ends at 3551 and the boxes start at 4466, so the line goes to (3551 + 4466 - 255) / 2 =
    // 3881.
    const int cimaConteggio = (CimaGriglia + altezzaGriglia + cimaBox - AltezzaEtichetta) / 2;
    LabDia(0).Move(sinistra, cimaConteggio);
    // Each control starts where the one before it ends, so they are moved from left to right.
    DuePunti(20).Move(LabDia(0).Left() + LabDia(0).Width(), cimaConteggio);
    NErrori.Move(DuePunti(20).Left() + DuePunti(20).Width(), cimaConteggio);
    // The calibration frame spans from the top of the grid to the bottom of the message line and
    // so covers the whole fault view.
    BoxCal.Move(sinistra, CimaGriglia, larghezza, cimaSegnalazione + AltezzaSegnalazione1 - CimaGriglia);
}

// ---- the fault view ------------------------------------------------------------------------

void Diagnostica::CambioRiga()
{
    // ModificheVideata is true while LeggoListaErrori selects the first row itself; that context
    // is requested there, and a second request from here would disturb the exchange. A grid with
    // fewer than 2 rows has the headings alone.
    if (shell::stato().ModificheVideata || !MappaErrori.Enabled() || MappaErrori.Rows() < 2)
        return;
    d().ModoReport = false;
    RestringoSelezione();
    GuidaDiagnosi.setText(QString());
    ContestoAss.setText(QString());
    const int riga = MappaErrori.Row();
    // Row 1 shows entry 0, so the index is the row less 1; the heading and rows beyond the stored
    // entries send nothing.
    if (riga < 1 || riga - 1 >= NumeroErroriMemorizzati)
        return;
    // An entry whose code gives no request leaves the two boxes empty.
    if (const auto richiesta = RichiestaContesto(d().ErroriMemorizzati[std::size_t(riga - 1)].CodiceErrore))
        kline::ImpostoMessaggioDifferito(*richiesta, CodiceContesto, TimeOutLettura, IntervalloInvio);
}

// Only one cell, and so one row, is ever selected.
void Diagnostica::RestringoSelezione()
{
    // Set only when different, so a SelChange raised by the setting itself would find nothing more
    // to do.
    if (MappaErrori.RowSel() != MappaErrori.Row())
        MappaErrori.setRowSel(MappaErrori.Row());
    if (MappaErrori.ColSel() != MappaErrori.Col())
        MappaErrori.setColSel(MappaErrori.Col());
}

void Diagnostica::Report()
{
    // Only starts the report: the fault list is read again, LeggoListaErrori creates the file, and
    // each context answer adds a section. The old file is removed now, so it cannot pass for the
    // new report if the exchange fails.
    d().ModoReport = true;
    QFile::remove(PercorsoReport());
    shell::CreoPercorso(CartellaReport() + u'/');
    auto &lista = kline::stato().SequenzaMessaggi;
    lista.PosizioneLista = 1;
    kline::ImpostoMessaggioDifferito(lista.MessaggioLista[1], lista.CodiceLista[1], lista.TimeOutLista[1],
                                     IntervalloInvio);
}

void Diagnostica::Rileggo()
{
    if (!kline::stato().Collegato)
        return;
    // Cleared so that the coming list refreshes the screen without creating a report.
    d().ModoReport = false;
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
    if (shell::VisualizzoMessaggio(testo, shell::Tasti::SiNo | shell::Tasti::IconaDomanda, titolo, 0)
        != shell::Risposta::Si)
        return;
    // The grid is left as it is here; GestiscoCancellazioneErrori empties it once the ECU has
    // confirmed.
    kline::ImpostoMessaggioDifferito(RichiestaCancellazione(), CodiceCancellazione, TimeOutLettura, IntervalloInvio);
}

// ---- answers -------------------------------------------------------------------------------

void Diagnostica::LeggoListaErrori(const QByteArray &risposta)
{
    auto &s = kline::stato();
    // An answer that belongs to no pending list request is ignored and leaves the time-out
    // running.
    if (s.CodiceRichiesta != CodiceLetturaGuasti)
        return;
    s.TimeOutReq.fermo();
    const ListaErrori lista = DecodificoListaErrori(risposta);
    // The file is created with its heading before the first context is asked for, because the
    // sections are appended to it. If that fails, the report is given up but the list is still
    // shown and a plain context request follows.
    if (d().ModoReport
        && !CreoReport(PercorsoReport(),
                       IntestazioneReport(platform::clock().today(), SeparatoreData(), s.IdentificazioneECU, lista.ricevuti))) {
        qCWarning(logDiagnostica) << "report not created:" << PercorsoReport();
        Segnalazione1.setCaption(Testo(QStringLiteral("SEGNALAZIONE1.8")));
        d().ModoReport = false;
    }
    NErrori.setCaption(QString::number(lista.ricevuti));

    // While the grid is disabled its handlers return at once, so emptying and filling it sends no
    // context requests. It must be enabled again before a row is selected below.
    MappaErrori.setEnabled(false);
    MappaErrori.setRows(1);
    GuidaDiagnosi.setText(QString());
    ContestoAss.setText(QString());
    // Runs over all the slots, not just the entries received: the unused ones are emptied, since
    // the report stops at the first empty slot and CambioRiga reads the same array.
    for (int i = 0; i < NumeroErroriMemorizzati; ++i) {
        ErroreMemorizzato &voce = d().ErroriMemorizzati[std::size_t(i)];
        if (i >= int(lista.voci.size())) {
            voce = ErroreMemorizzato();
            continue;
        }
        voce = lista.voci[std::size_t(i)];
        d().UltimaRigaErrore = DescrivoErrore(voce);
        const RigaErrore &r = d().UltimaRigaErrore;
        // The old number of rows is the index of the new one: with the heading alone, Rows() is 1
        // and the first fault goes to row 1.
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
    for (platform::CommandButton *b : {&Rileggi, &MemErrori, &Cancella, &Esci})
        b->setEnabled(true);
    Calibrazione.setEnabled(!shell::edizione().EdizioneDIAGV1 && s.CentralinaModificabile
                            && d().TabellaDiagnosiPronta);
    // InvioContesto sends without a delay of its own, so the pause required between two messages
    // is waited for here.
    platform::Attendo(kline::PausaTraMessaggi());
    s.PossoInviare = false;

    if (lista.voci.empty()) {
        FineScambio();
        return;
    }
    // Selecting the first row would start CambioRiga, which clears ModoReport and schedules its
    // own request. The flag holds it back, and the context is sent once, below, with the request
    // code that fits the mode.
    shell::stato().ModificheVideata = true;
    MappaErrori.setRow(1);
    MappaErrori.setCol(0);
    shell::stato().ModificheVideata = false;
    d().IndiceContesto = 0;
    InvioContesto(0, d().ModoReport ? CodiceContestoReport : CodiceContesto);
}

// Handles both the context of a selected row and the steps of a report; the request code tells
// them apart. In a report each answer appends one section and sends the next request, until the
// entries end or a write fails.
void Diagnostica::LeggoContestoErrore(const QByteArray &risposta)
{
    auto &s = kline::stato();
    const int codice = s.CodiceRichiesta;
    if (codice != CodiceContesto && codice != CodiceContestoReport)
        return;
    s.TimeOutReq.fermo();
    const ContestoErrore contesto = DecodificoContesto(risposta, CodiceChiesto());
    const QString righe = RigheContesto(contesto, IniezioneLiquida());
    // The guide text depends on the status as well as on the code, so an answer without a status
    // leaves it empty.
    const QString guida = contesto.stato ? LeggoDescrizioneErrore(contesto.codice, *contesto.stato) : QString();
    const bool report = codice == CodiceContestoReport;
    const int indice = d().IndiceContesto;
    // During a report only the first context is shown, the one of the row LeggoListaErrori
    // selected; the later ones go to the file alone.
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
    ErroreMemorizzato voce = d().ErroriMemorizzati[std::size_t(indice)];
    if (voce.CodiceErrore != contesto.codice)
        voce = {contesto.codice, contesto.stato.value_or(0)};
    d().UltimaRigaErrore = DescrivoErrore(voce);
    // One failed write ends the whole report: no further context is requested, and the message
    // line gives the failure instead of the path.
    if (!AggiungoReport(PercorsoReport(), SezioneReport(voce.CodiceErrore, d().UltimaRigaErrore, guida, righe))) {
        qCWarning(logDiagnostica) << "report not written:" << PercorsoReport();
        d().ModoReport = false;
        FineReport(Testo(QStringLiteral("SEGNALAZIONE1.8")));
        return;
    }
    // The last slot is recognised before the index moves on, so the array is not read past its
    // end. With three entries the index goes 0, 1, 2, then 3 is found empty and the report ends.
    const bool ultima = indice >= NumeroErroriMemorizzati - 1;
    if (!ultima)
        d().IndiceContesto = indice + 1;
    if (ultima || d().ErroriMemorizzati[std::size_t(d().IndiceContesto)].Vuoto()) {
        FineReport(Testo(QStringLiteral("SEGNALAZIONE1.6")).trimmed() + u' ' + PercorsoReport());
        return;
    }
    InvioContesto(d().IndiceContesto, CodiceContestoReport);
}

void Diagnostica::GestiscoCancellazioneErrori(const QByteArray &risposta)
{
    auto &s = kline::stato();
    // The size is tested first so that bytes 1 and 2 exist. Only an answer carrying FF 00 to a
    // pending clear request empties the screen; anything else leaves the time-out running.
    if (risposta.size() < 3 || std::uint8_t(risposta[1]) != 0xFF || std::uint8_t(risposta[2]) != 0x00
        || s.CodiceRichiesta != CodiceCancellazione)
        return;
    s.TimeOutReq.fermo();
    Cancella.setEnabled(false);
    // Just the heading stays. The stored entries are not emptied, but with fewer than 2 rows
    // CambioRiga no longer reaches them.
    MappaErrori.setRows(1);
    GuidaDiagnosi.setText(QString());
    ContestoAss.setText(QString());
    NErrori.setCaption(QString());
    FineScambio();
}

// The context request of entry indice sent at once, under codice, with the keep-alive's
// answer time-out.
void Diagnostica::InvioContesto(int indice, int codice)
{
    // The request comes from the stored code, so indice must point to a filled entry; an entry
    // that gives no request is raised as an answer error rather than sent.
    const auto richiesta = RichiestaContesto(d().ErroriMemorizzati[std::size_t(indice)].CodiceErrore);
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
    Segnalazione1.setCaption(messaggio);
    FuocoGriglia();
}

// The keyboard to the grid when it lists a code.
void Diagnostica::FuocoGriglia()
{
    // With the headings alone there is no code to select, so the focus stays where it was.
    if (MappaErrori.Rows() > MappaErrori.FixedRows())
        MappaErrori.setFocus(Qt::OtherFocusReason);
}

// ---- leaving and link steps ----------------------------------------------------------------

void Diagnostica::Esco()
{
    // Escape, the button, the exit handler and TornoAlMenuPrincipale all lead here; the flag lets
    // the closing run once, even if closing calls Esco again.
    if (chiusura_)
        return;
    chiusura_ = true;
    // Copied to a local because the screen may be gone after ChiudoVideata; nothing after that
    // call uses a member.
    const bool salvo = CalibrazioneCambiata;
    if (QWidget *area = shell::AreaVideate())
        area->window()->setWindowTitle(shell::TitoloFinestraPrincipale());
    // The link sequences stop before the screen closes, so no further request goes out on its
    // behalf.
    kline::FermoSequenze();
    shell::ChiudoVideata(*this, false);
    if (salvo)
        screens::AproSalvataggio(QStringLiteral("2"), QString());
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
    // Both ends of the range count; a time-out of another screen's request changes nothing here.
    if (codice < PrimoCodiceDiagnostica || codice > UltimoCodiceDiagnostica)
        return;
    Abilito();
    // The clear button stays off until a list is read successfully, as LeggoListaErrori enables it
    // again; Esci is enabled so that the screen can still be left.
    Cancella.setEnabled(false);
    Esci.setEnabled(true);
}

void Diagnostica::RinunciaNegativa(int)
{
    Abilito();
}

// ---- registration --------------------------------------------------------------------------

void RegistroDiagnostica()
{
    shell::RegistroVideata(QStringLiteral("Diagnostica"),
                           [](QWidget *parent) { return std::make_unique<Diagnostica>(parent); });
    kline::PassiVideata passi;
    // Looks up the open screen at the moment of the call instead of keeping a pointer, because the
    // registration outlives each screen.
    passi.TimeOut = [](int codice) {
        if (Diagnostica *v = DiagnosticaAperta())
            v->TimeOutRichiesta(codice);
    };
    kline::RegistroPassiVideata(CodiceDiagnostica, passi);
    kline::RegistroBandaNegativa(PrimoCodiceDiagnostica, UltimoCodiceDiagnostica, [](int codice) {
        if (Diagnostica *v = DiagnosticaAperta())
            v->RinunciaNegativa(codice);
    });
    // Builds a service handler from a member function: the answer is passed on only when the
    // screen exists and is the active one, otherwise it is logged and dropped. servizio is kept as
    // a bare pointer, so it must be a text that lives on, such as the literals below.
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
    // A positive answer carries the request's service plus 0x40, so 0x57 answers the 0x17 that
    // CodiceChiesto looks for.
    kline::RegistroGestoreServizio(0x58, gestore(&Diagnostica::LeggoListaErrori, "0x58"));
    kline::RegistroGestoreServizio(0x57, gestore(&Diagnostica::LeggoContestoErrore, "0x57"));
    kline::RegistroGestoreServizio(0x54, gestore(&Diagnostica::GestiscoCancellazioneErrori, "0x54"));
}

} // namespace diagnostics
