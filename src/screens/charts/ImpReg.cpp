/*
 * Builds a form with one row per channel, fills it from the live channel selection and writes the
 * ticks back to the settings file. The constructor creates the controls first and then loads them,
 * and the load ends with the first layout. Ticks go through a click rule that keeps the shown
 * count within the limit held in the chart state, and the save checks that limit again. Saving
 * stops the recording, reads the flags back from the file and has the chart screen lay out its
 * values; both saving and leaving end by enabling that screen and unloading this one.
 */
#include "screens/charts/ImpReg.h"

#include "charts/Disposizione.h"
#include "charts/ImpostazioniCanali.h"
#include "charts/Registrazione.h"
#include "charts/StatoGrafici.h"
#include "screens/charts/Grafici.h"

#include "ecu/Stato.h"
#include "ecu/live/DatiLive.h"
#include "shell/File.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QStyle>

namespace screens {

namespace {

constexpr auto SezioneImpReg = "ImpReg";

// Design geometry, twips.
constexpr int CimaPrimaRiga = 600;
// Row tops are 600 + 360 x position, so the twelfth row of a column starts at 600 + 11 x 360 =
// 4560; the 315 height leaves 45 twips between rows.
constexpr int PassoRiga = 360;
constexpr int AltezzaRiga = 315;
constexpr int LarghezzaElenco = 2400;
constexpr int LarghezzaCasella = 1400;   // the column of a box under its heading
constexpr int SinistraSinistra = 360;
// Offsets of the two box columns from the left edge of the names. A box 300 wide in the left half
// lands at 360 + 2640 + (1400 - 300) / 2 = 3550.
constexpr int ScartoVisual = 2640;
constexpr int ScartoMemorizzato = 4200;
constexpr int RighePerColonna = 12;
constexpr int AltezzaTitoloImpReg = 255;
constexpr int LarghezzaDisMem = 6000;
constexpr int LarghezzaTasto = 1695;
constexpr int AltezzaTasto = 495;
constexpr int AltezzaSegnalazione = 285;
constexpr int MargineBasso = -300;

QString TestoImpReg(const QString &chiave)
{
    return shell::LeggoTesto(QString::fromLatin1(SezioneImpReg), chiave);
}

// Null when the form in front is not the chart screen, so each caller tests the result before
// using it.
Grafici *SchermoGrafici()
{
    return dynamic_cast<Grafici *>(shell::VideataInFronte());
}

} // namespace

ImpReg::ImpReg(QWidget *parent)
    : platform::Form(parent), DisMem(this), Salva(this), Esci(this), Segnalazione(this)
{
    setObjectName(QStringLiteral("ImpReg"));
    CreoControlli();
    Resize = [this] { Dispongo(); };
    // The window closes as Esci leaves, and not while Esci is disabled.
    Unload = [this](bool &annulla) {
        // The close request is cancelled in either case; the form goes only through Esco, which
        // also hands control back to the chart screen.
        annulla = true;
        if (Esci.Enabled())
            Esco();
    };
    Carico();
}

// Only sizes matter in these moves: every control is put at 0,0 and gets its place from Dispongo.
void ImpReg::CreoControlli()
{
    // A box as wide as its square, so that the square sits under the middle of its heading.
    const int larghezzaBox = platform::pixelsToTwips(style()->pixelMetric(QStyle::PM_IndicatorWidth) + 4);
    for (int i = 0; i < NumeroRighe; ++i) {
        Elenco.Load(i, this).Move(0, 0, LarghezzaElenco, AltezzaRiga);
        Visual.Load(i, this).Move(0, 0, larghezzaBox, AltezzaRiga);
        Memorizzato.Load(i, this).Move(0, 0, larghezzaBox, AltezzaRiga);
    }
    // The array starts as zeros, and 0 passes for a channel number in Carico and Salvo, so empty
    // rows need the explicit -1.
    CanaleRiga.fill(-1);
    for (int k = 0; k < 6; ++k) {
        platform::Label &l = LabImpR.Load(k, this);
        l.setAlignment(Qt::AlignCenter);
        l.Move(0, 0, k % 3 == 0 ? LarghezzaElenco : LarghezzaCasella, AltezzaTitoloImpReg);
    }
    DisMem.Move(0, 0, LarghezzaDisMem, AltezzaRiga);
    Esci.Move(0, 0, LarghezzaTasto, AltezzaTasto);
    Salva.Move(0, 0, LarghezzaTasto, AltezzaTasto);
    Segnalazione.setAlignment(Qt::AlignCenter);
    Segnalazione.setHeight(AltezzaSegnalazione);
    Segnalazione.setForeColor(platform::colour::Red);

    // Connected before Carico sets the boxes, so the loaded flags pass through the same limit as
    // the user's ticks.
    Visual.connect(&platform::CheckBox::Click, [this](int i) { ClickVisual(i); });
    Salva.Click = [this] { Salvo(); };
    addExitControls({&Esci});
    Esci.Click = [this] { Esco(); };
    setKeyPreview(true);
    KeyDown = [this](int &codice, int maiuscole) {
        if (codice == platform::key::Escape && maiuscole == 0 && Esci.Enabled())
            Esci.Click();
    };
}

void ImpReg::Carico()
{
    const platform::Colour sfondo = shell::edizione().ColoreSfondo;
    setAutoFillBackground(true);
    setBackColor(sfondo);
    DisMem.setBackColor(sfondo);
    for (int i = 0; i < NumeroRighe; ++i) {
        Visual(i).setBackColor(sfondo);
        Memorizzato(i).setBackColor(sfondo);
    }
    shell::stato().VideataAttiva = shell::CodiceVideata::ImpReg;
    shell::DimensionoVideata(*this, MargineBasso);

    setCaption(TestoImpReg(QStringLiteral("CAPTION")));
    // Both halves share three texts: index 1, for example, titles headings 1 and 4.
    for (int k = 0; k < 3; ++k) {
        const QString titolo = TestoImpReg(QStringLiteral("LABIMPR.") + QString::number(k));
        LabImpR(k).setCaption(titolo);
        LabImpR(k + 3).setCaption(titolo);
    }
    DisMem.setCaption(TestoImpReg(QStringLiteral("DISMEM.CAPTION")));
    Esci.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("ESCI")));
    Salva.setCaption(shell::LeggoTesto(QStringLiteral("TASTI"), QStringLiteral("SALVA")));

    // One row per channel of the selection; setting a shown box runs its click rule, so a
    // shown flag beyond the most shown is dropped.
    int i = 0;
    const auto &catalogo = ecu::statoLive().CatalogoCanali;
    for (const ecu::CanaleSelezionato &s : ecu::stato().CanaliSelezionati) {
        if (s.Canale == -1 || s.Canale == ecu::Canale::ABILSENS || s.Canale == ecu::Canale::TIPO_IMP)
            continue;
        // The range test protects the catalogue index below. A skipped entry does not advance i,
        // so the filled rows stay contiguous; a channel that finds no row left is not written by
        // Salvo either.
        if (i >= NumeroRighe || s.Canale < 0 || s.Canale >= ecu::NumeroCanaliCatalogo)
            continue;
        // Must be set before the shown box: ClickVisual unticks a row whose channel is still -1.
        CanaleRiga[std::size_t(i)] = s.Canale;
        Elenco(i).setCaption(catalogo[std::size_t(s.Canale)].Nome);
        Memorizzato(i).setValue(s.Flag == 1 ? 1 : 0);
        Visual(i).setValue(s.Tipo == 1 ? 1 : 0);
        ++i;
    }
    // The rows without a channel offer nothing to tick.
    for (; i < NumeroRighe; ++i) {
        for (platform::CheckBox *c : {&Visual(i), &Memorizzato(i)}) {
            c->setVisible(false);
            c->setEnabled(false);
        }
    }
    DisMem.setValue(charts::statoGrafici().NoDatiPreStart ? 1 : 0);
    Dispongo();
}

int ImpReg::ContoCanaliVisibili() const
{
    int n = 0;
    for (int i = 0; i < NumeroRighe; ++i)
        n += Visual(i).Value() == 1 ? 1 : 0;
    return n;
}

QString ImpReg::TestoTroppiCanali()
{
    return shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("SEGNALAZIONE_29"));
}

void ImpReg::ClickVisual(int i)
{
    // Unticking cannot exceed the limit, so it ends here, and so does the click caused by the
    // setValue(0) calls below. A message already on the line stays until a later tick is accepted.
    if (Visual(i).Value() != 1)
        return;
    if (CanaleRiga[std::size_t(i)] < 0) {
        Visual(i).setValue(0);
        return;
    }
    // A tick past the most the chart screen shows is taken back, and the line says why.
    if (ContoCanaliVisibili() > charts::statoGrafici().MaxCanaliVisibili) {
        Visual(i).setValue(0);
        platform::beep();
        riga_.Scrivo(TestoTroppiCanali(), Messaggio::TroppiCanali);
    } else if (riga_.Mostra(Messaggio::TroppiCanali)) {
        riga_.Pulisco();
    }
}

void ImpReg::Dispongo()
{
    const double W = ScaleWidth();
    const double H = ScaleHeight();
    for (int i = 0; i < RighePerColonna; ++i) {
        // Position i serves row i on the left and row i + 12 on the right: row 14 has i = 2 and
        // top 600 + 2 x 360 = 1320. With 23 rows, i = 11 would give row 23, which is skipped.
        for (int r : {i, i + RighePerColonna}) {
            if (r >= NumeroRighe)
                continue;
            charts::Passo([&] {
                const int sinistra = r < RighePerColonna ? SinistraSinistra : charts::Twip(W / 2);
                const int cima = CimaPrimaRiga + i * PassoRiga;
                Elenco(r).Move(sinistra, cima);
                // Each box in the middle of its column, under its heading.
                Visual(r).Move(charts::Twip(sinistra + ScartoVisual + (LarghezzaCasella - Visual(r).Width()) / 2.0), cima);
                Memorizzato(r).Move(charts::Twip(sinistra + ScartoMemorizzato + (LarghezzaCasella - Memorizzato(r).Width()) / 2.0),
                                    cima);
            });
        }
    }
    // The headings over their columns: the names' and the two boxes'.
    for (int k = 0; k < 6; ++k) {
        charts::Passo([&] {
            // Read from rows 0 and 12, so the rows must already be placed. The top comes to 600 -
            // 255 - 60 = 285.
            const int sinistra = Elenco(k < 3 ? 0 : RighePerColonna).Left();
            const int colonna = k % 3 == 0 ? 0 : k % 3 == 1 ? ScartoVisual : ScartoMemorizzato;
            LabImpR(k).Move(sinistra + colonna, CimaPrimaRiga - AltezzaTitoloImpReg - 60);
        });
    }
    charts::Passo([&] {
        // Three steps below the last left row: 4560 + 1080 = 5640.
        DisMem.Move(Elenco(RighePerColonna - 1).Left(), Elenco(RighePerColonna - 1).Top() + 3 * PassoRiga);
        const bool kpw = shell::edizione().EdizioneKPW;
        DisMem.setVisible(kpw);
        DisMem.setEnabled(kpw);
    });
    // Esci comes first, because Salva is placed from it and the message line from Salva. With H =
    // 9000 its top is 9000 - 600 - 1.2 x 495 = 7806.
    charts::Passo([&] { Esci.Move(charts::Twip(W / 2 - Esci.Width() / 2.0), charts::Twip(H - 600 - 1.2 * Esci.Height())); });
    charts::Passo([&] { Salva.Move(charts::Twip(Esci.Left() + 1.2 * Esci.Width()), Esci.Top()); });
    // The throw abandons this step alone, leaving the message line with its former size and place.
    charts::Passo([&] {
        const int larghezza = charts::Twip(W - 3.0 * Left());
        if (larghezza <= 0)
            throw std::out_of_range("no room for the message line");
        Segnalazione.setWidth(larghezza);
        Segnalazione.Move(Left(), charts::Twip(Salva.Top() - Segnalazione.Height() - 0.2 * Salva.Height()));
    });
}

void ImpReg::Salvo()
{
    // No channel, or too many, is refused before anything is written, and the form stays open with
    // the reason shown.
    const int n = ContoCanaliVisibili();
    if (n > charts::statoGrafici().MaxCanaliVisibili || n == 0) {
        platform::beep();
        if (n == 0)
            riga_.Scrivo(TestoImpReg(QStringLiteral("SEGNALAZIONE.0")));
        else
            riga_.Scrivo(TestoTroppiCanali(), Messaggio::TroppiCanali);
        return;
    }
    const QString file = shell::PercorsoProgramma(QString::fromLatin1(shell::NomeFileImpostazioni));
    for (int i = 0; i < NumeroRighe; ++i) {
        if (CanaleRiga[std::size_t(i)] < 0)
            continue;
        // The channel number, not the row, makes the key: channel 7 shown but not recorded gives
        // Vis7 = 1 and Mem7 = 0.
        const QString c = QString::number(CanaleRiga[std::size_t(i)]);
        shell::ScrivoProfilo(file, QStringLiteral("CANALI_A0"), QStringLiteral("Vis") + c, QString::number(Visual(i).Value()));
        shell::ScrivoProfilo(file, QStringLiteral("CANALI_A0"), QStringLiteral("Mem") + c, QString::number(Memorizzato(i).Value()));
    }
    charts::StatoGrafici &g = charts::statoGrafici();
    g.NoDatiPreStart = DisMem.Value() == 1;
    shell::ScrivoProfilo(file, QStringLiteral("MEMORIZZAZIONE"), QStringLiteral("FileMemor"), QString());
    // The recording is stopped before its file and path are cleared below, since stopping offers
    // the unwritten lines once more.
    Grafici *grafici = SchermoGrafici();
    if (grafici)
        grafici->FermoRegistrazione();
    else
        charts::AzzeroRegistrazione();
    g.FileRegistrazione.clear();
    g.PercorsoRegistrazione.clear();
    // Reads back the flags just written, so it has to follow the loop above and precede
    // DispongoEtichetteDati, which works from the shown flags.
    charts::LeggoImpostazioniCanali();
    charts::AggiornoFileRegistrazione();
    if (grafici) {
        grafici->DispongoEtichetteDati();
        grafici->Ridimensiono.setEnabled(true);
    }
    Esco();
}

void ImpReg::Esco()
{
    shell::stato().VideataAttiva = shell::CodiceVideata::Grafici;
    if (Grafici *grafici = SchermoGrafici())
        grafici->setEnabled(true);
    // Kept last: the form is being unloaded, so nothing after this should touch its members.
    shell::ScaricoVideata(this);
}

} // namespace screens
