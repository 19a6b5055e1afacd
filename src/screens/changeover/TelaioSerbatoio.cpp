/*
 * Builds the tank level panel, draws the tank beside its level boxes and carries values between
 * those boxes and ecu::parametri(). The stored points are the source of what is shown:
 * AccettoLivello writes a typed number into them, MostroUnita writes the levels back out in the
 * unit held by the shared UnitaLivelli, and CambioUnita switches that unit. For a check,
 * EsitoLivelli gathers the box texts and the stored points, ControlloLivelli marks the bad
 * controls, and MotiviRifiuto words the reasons. The captions must be set by ImpostoTestiTelaio
 * before a level is named in a message, and MostroUnita must follow it to put the right units
 * beside the levels.
 */
#include "screens/changeover/TelaioSerbatoio.h"

#include "screens/AvvisoLimiti.h"
#include "screens/FiltroCaselle.h"
#include "screens/changeover/LivelliSerbatoio.h"
#include "screens/changeover/PredefinitiSerbatoio.h"
#include "shell/Conversioni.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <cmath>
#include <tuple>
#include <utility>

namespace screens {

namespace {

using ecu::UnitaLivelli;
using platform::Label;
using platform::TextBox;


// Geometry of the box (twips): thirteen rows of the right column, from Cento down to Zero, a
// level box on every even row between them and a band name on every odd one.
constexpr int LarghezzaBox = 9700;
// The last row, 12, starts at 150 + 12 * 350 = 4350 and ends at 4650, inside this height. The
// online line starts at 4750 and is 600 high, so it needs the taller box.
constexpr int AltezzaBox = 4900;
// Online the box also holds the line that says why the levels cannot be taken.
constexpr int AltezzaBoxOnline = 5500;
constexpr int AltezzaRigaSerbatoio = 300;
constexpr int Riga0 = 150;
constexpr int PassoRigaSerbatoio = 350;
constexpr int xColonna = 6100, LarghezzaLivello = 800;
constexpr int xUnita = 6950, LarghezzaUnitaSerbatoio = 450;
constexpr int xParentesi = 7450, LarghezzaParentesi = 200;
constexpr int xBanda = 7700, LarghezzaBanda = 1800;
// The left column: caption, voltage box, unit; the buttons under or over the boxes.
constexpr int xSinistra = 200, LarghezzaDidascalia = 1550;
constexpr int xTensione = 1800, LarghezzaTensione = 900;
constexpr int xUnitaTensione = 2750;
constexpr int LarghezzaTastoSerbatoio = 3200, AltezzaTastoSerbatoio = 380;
// The tank between the columns.
constexpr int xSerbatoio = 3700, LarghezzaSerbatoio = 1900;

constexpr int Riga(int k)
{
    return Riga0 + k * PassoRigaSerbatoio;
}
// The row of level box i (2..6), of band b (0..5).
constexpr int RigaLivello(int i)
{
    // With UltimoLivello 6, level 6 stands on row 2 and level 2 on row 10: the higher the level,
    // the higher its row.
    return 2 * (ecu::UltimoLivello + 1 - i);
}
constexpr int RigaBanda(int b)
{
    // Band 0 falls on row 11 and band 5 on row 1, so a band name sits between the two thresholds
    // that bound it. The 6 is the number of bands and must stay in step with UltimoLivello in
    // RigaLivello and with RigaZero.
    return 2 * (6 - b) - 1;
}
// The tank's band edges and the leader lines use the middle of a row, so that they meet the boxes
// halfway up: row 0 gives 150 + 150 = 300, row 12 gives 4500.
constexpr int Centro(int riga)
{
    return Riga(riga) + AltezzaRigaSerbatoio / 2;
}
constexpr int RigaZero = 12;

// The colours of the six bands from the reserve up.
constexpr platform::Colour ColoriBande[6] = {
    platform::Rgb(230, 60, 40),   platform::Rgb(250, 190, 60), platform::Rgb(190, 220, 80),
    platform::Rgb(120, 200, 90),  platform::Rgb(60, 170, 90),  platform::Rgb(70, 130, 220),
};

QString TestoUnita(const char *chiave)
{
    return shell::LeggoTesto(QStringLiteral("UNITA_MISURA"), QString::fromLatin1(chiave));
}

} // namespace

// The screen is held by reference and must outlive this object. With online false the Acquisizione
// buttons are not loaded, so code shared by both screens must not index them.
TelaioSerbatoio::TelaioSerbatoio(QWidget &videata, const QString &sezione, bool online)
    : videata_(videata), sezione_(sezione)
{
    CreoControlli(online);
}

void TelaioSerbatoio::CreoControlli(bool online)
{
    QWidget *box = &BoxSerbatoio;
    BoxSerbatoio.setParent(&videata_);
    BoxSerbatoio.Move(0, 0, LarghezzaBox, online ? AltezzaBoxOnline : AltezzaBox);

    auto casella = [this, box](int i, int x, int y, int larghezza, int lunghezza) {
        TextBox &t = Livello.Load(i, box);
        t.Move(x, y, larghezza, AltezzaRigaSerbatoio);
        t.setMaxLength(lunghezza);
        t.setAlignment(Qt::AlignRight);
        t.setBackColor(platform::colour::White);
        // The handler refers to the very box it is stored in, so it stays valid as long as that
        // box does. No minus sign is let through here.
        t.KeyPress = [&t](int &tasto) { FiltroCasellaNumerica(t, tasto, SegnoMeno::Mai, false); };
    };
    auto etichetta = [box](Label &l, int x, int y, int larghezza, Qt::Alignment allineamento = Qt::AlignLeft) {
        l.setParent(box);
        l.Move(x, y, larghezza, AltezzaRigaSerbatoio);
        l.setAlignment(allineamento | Qt::AlignVCenter);
    };

    // The right column.
    for (int i = ecu::PrimoLivello; i <= ecu::UltimoLivello; ++i) {
        casella(i, xColonna, Riga(RigaLivello(i)), LarghezzaLivello, 6);
        etichetta(LabS.Load(i, box), xUnita, Riga(RigaLivello(i)), LarghezzaUnitaSerbatoio);
    }
    // The two ends of the scale are fixed labels, not boxes. Their units take LabS indexes 7 and
    // 8, past the levels, so MostroUnita leaves them alone when the levels change to millivolts.
    for (auto [segno, riga, testo, unita] : {std::tuple{&Zero, RigaZero, "0", 7}, std::tuple{&Cento, 0, "100", 8}}) {
        etichetta(*segno, xColonna, Riga(riga), LarghezzaLivello, Qt::AlignRight);
        segno->setCaption(QString::fromLatin1(testo));
        etichetta(LabS.Load(unita, box), xUnita, Riga(riga), LarghezzaUnitaSerbatoio);
    }
    for (int b = 0; b < 6; ++b) {
        Label &parentesi = Parentesi.Load(b, box);
        parentesi.setParent(box);
        // The brace is two rows' text high and starts 150 above its row, which centres it on the
        // band name: it runs from Riga - 150 to Riga + 450, the name from Riga to Riga + 300.
        parentesi.Move(xParentesi, Riga(RigaBanda(b)) - 150, LarghezzaParentesi, 2 * AltezzaRigaSerbatoio);
        parentesi.setCaption(QStringLiteral("}"));
        parentesi.setAlignment(Qt::AlignCenter);
        etichetta(LabS1.Load(b, box), xBanda, Riga(RigaBanda(b)), LarghezzaBanda);
    }

    // The left column: the full tank level with Cento, the empty tank level with Zero.
    for (auto [punto, riga, didascalia] : {std::tuple{ecu::PuntoPieno, 0, 1}, std::tuple{ecu::PuntoVuoto, RigaZero, 2}}) {
        etichetta(LabSerb.Load(didascalia, box), xSinistra, Riga(riga), LarghezzaDidascalia);
        casella(punto, xTensione, Riga(riga), LarghezzaTensione, 8);
        etichetta(LabS.Load(punto, box), xUnitaTensione, Riga(riga), LarghezzaUnitaSerbatoio);
        platform::LineShape &linea = Linea.Load(punto == ecu::PuntoPieno ? 0 : 1, box);
        linea.setPoints(xUnitaTensione + LarghezzaUnitaSerbatoio + 50, Centro(riga), xSerbatoio, Centro(riga));
    }
    if (online) {
        Acquisizione.Load(ecu::PuntoPieno, box).Move(xSinistra, Riga(1), LarghezzaTastoSerbatoio, AltezzaTastoSerbatoio);
        // Raised by 80 so that the button ends at 3920 + 380 = 4300, just above the empty tank row
        // at 4350. Without the shift it would overlap that row by 30.
        Acquisizione.Load(ecu::PuntoVuoto, box).Move(xSinistra, Riga(11) - 80, LarghezzaTastoSerbatoio, AltezzaTastoSerbatoio);
        // The box's drawing colour is every child's text colour: a disabled button is greyed
        // all the same, so that it does not look as if it could be pressed.
        Acquisizione.forEach([](int, platform::CommandButton &b) {
            QPalette p = b.palette();
            p.setColor(QPalette::Disabled, QPalette::ButtonText, QColor(Qt::gray));
            b.setPalette(p);
        });
        // The live sensor voltage the buttons would take, and why they cannot when disabled.
        etichetta(TensioneSensore, xSinistra, Riga(9) + 50, LarghezzaTastoSerbatoio);
        etichetta(MotivoAcquisizione, xSinistra, Riga(13) + 50, LarghezzaBox - 2 * xSinistra);
        MotivoAcquisizione.setWordWrap(true);
        // The height is set after etichetta, which gives the label a single row and would undo it.
        // Two rows leave room for a wrapped reason.
        MotivoAcquisizione.setHeight(2 * AltezzaRigaSerbatoio);
        MotivoAcquisizione.setVisible(false);
    }
    // Both buttons take the same place and start hidden; MostroPredefiniti brings up the one for
    // the fuel in use.
    for (int k = 0; k < 2; ++k) {
        platform::CommandButton &p = Predefiniti.Load(k, box);
        p.Move(xSinistra, Riga(3) - 40, LarghezzaTastoSerbatoio, AltezzaTastoSerbatoio);
        p.setVisible(false);
    }

    // The sensor type and the filling time (KPW edition).
    BoxSens.setParent(box);
    BoxSens.Move(xSinistra, Riga(4) + 100, LarghezzaTastoSerbatoio, 1050);
    for (int k = 0; k < 2; ++k)
        SceltaSens.Load(k, &BoxSens).Move(150, 300 + k * 350, LarghezzaTastoSerbatoio - 300, AltezzaRigaSerbatoio);
    // The caption takes the room up to the colon, the box the rest of the column.
    etichetta(LabSerb.Load(0, box), xSinistra, Riga(8), 2250);
    etichetta(DuePunti.Load(4, box), xSinistra + 2250, Riga(8), 150);
    DuePunti(4).setCaption(QStringLiteral(":"));
    DatoTempo.setParent(box);
    DatoTempo.Move(xSinistra + 2400, Riga(8), LarghezzaTastoSerbatoio - 2400, AltezzaRigaSerbatoio);
    DatoTempo.setMaxLength(8);
    DatoTempo.setAlignment(Qt::AlignRight);
    DatoTempo.setBackColor(platform::colour::White);
    DatoTempo.KeyPress = [this](int &tasto) { FiltroCasellaNumerica(DatoTempo, tasto, SegnoMeno::Mai, false); };

    // The unit buttons belong to the screen, not to the box, so CentroTelaio does not move them;
    // DisponoUniTar does. They share one place, and button 0, which leads to millivolts, is the
    // one shown at first.
    for (int k = 0; k < 2; ++k) {
        platform::CommandButton &u = UniTar.Load(k, &videata_);
        u.Move(0, 0, 2700, 450);
        u.setVisible(k == 0);
    }
}

// A caption's key is its array's name followed by the control's index, so an index given in
// CreoControlli must match the text section. The walk covers only loaded controls, which leaves
// Acquisizione out offline.
void TelaioSerbatoio::ImpostoTestiTelaio()
{
    auto testo = [this](const QString &chiave, int i) {
        return shell::LeggoTesto(sezione_, chiave + QString::number(i));
    };
    BoxSens.setCaption(shell::LeggoTesto(sezione_, QStringLiteral("BOXSENS.CAPTION")));
    SceltaSens.forEach([&](int i, platform::OptionButton &o) { o.setCaption(testo(QStringLiteral("SCELTASENS."), i)); });
    UniTar.forEach([&](int i, platform::CommandButton &b) { b.setCaption(testo(QStringLiteral("UNITAR."), i)); });
    Predefiniti.forEach([&](int i, platform::CommandButton &b) { b.setCaption(testo(QStringLiteral("PREDEFINITI."), i)); });
    Acquisizione.forEach([&](int i, platform::CommandButton &b) { b.setCaption(testo(QStringLiteral("ACQUISIZIONE."), i)); });
    LabS1.forEach([&](int i, Label &l) { l.setCaption(testo(QStringLiteral("LABS1."), i)); });
    LabSerb.forEach([&](int i, Label &l) { l.setCaption(testo(QStringLiteral("LABSERB."), i)); });
    // The level units get the text of UNITA_1 here whatever unit is in use, so MostroUnita has to
    // run afterwards to replace it.
    LabS.forEach([](int i, Label &l) { l.setCaption(TestoUnita(i < ecu::PrimoLivello ? "UNITA_2" : "UNITA_1")); });
}

void TelaioSerbatoio::ColoroTelaio(platform::Colour colore)
{
    BoxSerbatoio.setBackColor(colore);
    // These controls stop painting a background of their own, so the box's colour shows through
    // them.
    for (QWidget *w : std::initializer_list<QWidget *>{&Zero, &Cento, &BoxSens})
        w->setAutoFillBackground(false);
    SceltaSens.forEach([](int, platform::OptionButton &o) { o.setAutoFillBackground(false); });
    DisegnoSerbatoio();
}

// The bands follow the fixed rows, not the levels typed in, so the drawing need not be repeated
// when a value changes. Cls comes first because the method runs again on each change of colour.
void TelaioSerbatoio::DisegnoSerbatoio()
{
    platform::PictureBox &b = BoxSerbatoio;
    b.Cls();
    const int x1 = xSerbatoio, x2 = xSerbatoio + LarghezzaSerbatoio;
    const int alto = Centro(0), basso = Centro(RigaZero);
    // The bands between the threshold rows, the reserve at the bottom.
    for (int banda = 0; banda < 6; ++banda) {
        // The lowest band ends at the tank's bottom and the highest at its top; the others lie
        // between two levels. Band 0 runs from level 2's row up to the bottom, 3800 to 4500, and
        // band 5 from 300 to 1000.
        const int sotto = banda == 0 ? basso : Centro(RigaLivello(banda + 1));
        const int sopra = banda == 5 ? alto : Centro(RigaLivello(banda + 2));
        b.Box(x1, sopra, x2, sotto, qint64(ColoriBande[banda]), true);
        b.Line(x1, sopra, x2, sopra, qint64(platform::colour::Black));
    }
    // The outline is drawn after the filled bands, which would otherwise cover its sides.
    b.Box(x1, alto, x2, basso, qint64(platform::colour::Black), false);
    // The threshold rows led from the tank to their boxes.
    for (int i = ecu::PrimoLivello; i <= ecu::UltimoLivello; ++i)
        b.Line(x2, Centro(RigaLivello(i)), xColonna - 50, Centro(RigaLivello(i)), qint64(platform::colour::Black));
    b.Line(x2, alto, xColonna - 50, alto, qint64(platform::colour::Black));
    b.Line(x2, basso, xColonna - 50, basso, qint64(platform::colour::Black));
}

void TelaioSerbatoio::CentroTelaio(int larghezza, int top)
{
    // A form narrower than the box gives a negative margin, held at 0 so that the left column
    // stays in view: 12000 wide puts a 9700 box at 1150, 9000 wide puts it at 0.
    BoxSerbatoio.Move(std::max(0, (larghezza - BoxSerbatoio.Width()) / 2), top);
}

void TelaioSerbatoio::DisponoUniTar(int top)
{
    UniTar.forEach([top](int, platform::CommandButton &u) { u.Move(u.Width() / 10, top); });
}

// The texts come from the stored points, so a number typed but not yet accepted is overwritten.
// Only the levels are rewritten; the empty and full voltage boxes are left as they are.
void TelaioSerbatoio::MostroUnita()
{
    const ecu::Parametri &p = ecu::parametri();
    const bool mv = UnitaLivelli == UnitaLivelli::Millivolt;
    for (int i = ecu::PrimoLivello; i <= ecu::UltimoLivello; ++i) {
        TextBox &t = Livello(i);
        t.setText(TestoLivello(ValoreMostrato(p, i, UnitaLivelli), t.MaxLength()));
        LabS(i).setCaption(mv ? QStringLiteral("mV") : QStringLiteral("%"));
    }
}

// Here i is the button pressed: 0 goes to millivolts, 1 to percent. The pressed button gives way
// to the other, which leads back. The unit must be set before MostroUnita, which reads it.
void TelaioSerbatoio::CambioUnita(int i)
{
    UniTar(i).setEnabled(false);
    UniTar(i).setVisible(false);
    UniTar(1 - i).setEnabled(true);
    UniTar(1 - i).setVisible(true);
    UnitaLivelli = i == 0 ? UnitaLivelli::Millivolt : UnitaLivelli::Percentuale;
    MostroUnita();
}

void TelaioSerbatoio::ApplicoPredefiniti(int carburante)
{
    ImpostoPredefinitiSerbatoio(carburante);
    const ecu::Parametri &p = ecu::parametri();
    // MostroUnita covers the levels alone, so the two voltage boxes are filled here.
    for (int punto : {ecu::PuntoVuoto, ecu::PuntoPieno})
        Livello(punto).setText(TestoLivello(ValoreMostrato(p, punto, UnitaLivelli), Livello(punto).MaxLength()));
    MostroUnita();
    DatoTempo.setText(TestoLivello(p.ParametriSerbatoio[ecu::ElementoSerbatoio::TempoRiempimento].Valore, 0));
}

// Stores the box's number without judging it, so a caller that refuses it has to restore the
// earlier value itself. The box turns white, which also clears the red of a failed check.
double TelaioSerbatoio::AccettoLivello(int punto)
{
    TextBox &t = Livello(punto);
    const double v = shell::ConvertoTestoInNumero(t.Text());
    t.setBackColor(platform::colour::White);
    t.setText(TestoLivello(v, t.MaxLength()));
    ecu::Parametri &p = ecu::parametri();
    // The empty and full points are voltages whatever unit the levels are shown in; a level is
    // taken in the unit on screen.
    ecu::ImpostoPunto(p, punto, v, punto < ecu::PrimoLivello ? UnitaLivelli::Millivolt : UnitaLivelli);
    // A new end voltage shifts the millivolts of the levels in between, so their boxes are written
    // again. In percent the levels shown do not depend on the ends.
    if (punto < ecu::PrimoLivello && UnitaLivelli == UnitaLivelli::Millivolt)
        MostroUnita();
    return v;
}

// Only reads, marking and telling nothing, so it can be called at any moment. The verdict rests on
// both the texts and the stored points, so a number just typed should go through AccettoLivello
// first.
ecu::EsitoLivelli TelaioSerbatoio::EsitoLivelli(bool offline) const
{
    ecu::IngressiLivelli in;
    for (int i = 0; i < ecu::NumeroPuntiSerbatoio; ++i)
        in.testi[std::size_t(i)] = Livello(i).Text();
    in.offline = offline;
    // Whether the sensor frame is enabled is part of the check's input, so MostroSensoreETempo
    // influences the outcome as well as the look.
    in.boxSensAbilitato = BoxSens.Enabled();
    in.kpw = shell::edizione().EdizioneKPW;
    in.sceltaSens = {SceltaSens(0).Value(), SceltaSens(1).Value()};
    in.tempo = DatoTempo.Text();
    return ecu::ControlloLivelli(in, ecu::parametri().PuntiSerbatoio);
}

// The level, sensor and time failures are handled one after the other and can occur together. Each
// marks its control and takes the focus, so the last one keeps it; the message comes once at the
// end, with all the reasons.
bool TelaioSerbatoio::ControlloLivelli(bool offline)
{
    const ecu::EsitoLivelli esito = EsitoLivelli(offline);
    if (esito.livello) {
        platform::beep();
        Livello(*esito.livello).setBackColor(platform::colour::Red);
        Livello(*esito.livello).setFocus();
    }
    if (esito.sensore) {
        platform::beep();
        SceltaSens(0).setFocus();
    }
    if (esito.tempo) {
        platform::beep();
        DatoTempo.setBackColor(platform::colour::Red);
        DatoTempo.setFocus();
    }
    if (!esito.Valido())
        AvvisoRifiuto(MotiviRifiuto(esito));
    return esito.Valido();
}

// Tells whether a failure concerns the given point. If level 3 is out of order with level 4, it
// does for 3, for 4 and for both end voltages, but not for level 5.
bool TelaioSerbatoio::RifiutoDelPunto(const ecu::EsitoLivelli &esito, int punto)
{
    if (!esito.livello)
        return false;
    using Motivo = ecu::EsitoLivelli::Motivo;
    switch (esito.motivo) {
    case Motivo::Numero:
    case Motivo::Ultimo:
        return *esito.livello == punto;
    case Motivo::Ordine:
        // The empty and full voltages move every level's voltage.
        return punto < ecu::PrimoLivello || *esito.livello == punto || esito.confronto == punto;
    case Motivo::Distanza:
        // The distance is the one between the empty and full voltages, so no level can be the
        // cause.
        return punto < ecu::PrimoLivello;
    }
    return false;
}

QString TelaioSerbatoio::NomePunto(int punto) const
{
    if (punto == ecu::PuntoVuoto || punto == ecu::PuntoPieno)
        return shell::LeggoTesto(sezione_, punto == ecu::PuntoVuoto ? QStringLiteral("LABSERB.2")
                                                                    : QStringLiteral("LABSERB.1"));
    // A level is the threshold between the two bands the screen shows on either side of it.
    const int sotto = punto - ecu::PrimoLivello;
    return shell::CompongoTesto(sezione_, QStringLiteral("LIVELLO"),
        {LabS1(sotto).Caption().trimmed(), LabS1(sotto + 1).Caption().trimmed()});
}

QString TelaioSerbatoio::MotiviRifiuto(const ecu::EsitoLivelli &esito, int digitato) const
{
    using Motivo = ecu::EsitoLivelli::Motivo;
    // Apart from a failed number, which is quoted from its box, the level messages quote the
    // stored points, not the texts on screen.
    const auto &punti = ecu::parametri().PuntiSerbatoio;
    const QString mV = QStringLiteral(" mV"), percento = QStringLiteral(" %");
    auto mv = [&punti](int i) { return QString::number(punti[std::size_t(i)].Millivolt.Valore); };
    auto testo = [this](const char *chiave, const QStringList &valori = {}) {
        return shell::CompongoTesto(sezione_, QString::fromLatin1(chiave), valori);
    };
    QStringList motivi;
    if (esito.livello) {
        const int i = *esito.livello;
        switch (esito.motivo) {
        case Motivo::Numero: {
            // The end voltages are told in millivolts even while the levels are shown in percent.
            const QString unita = i < ecu::PrimoLivello || UnitaLivelli == UnitaLivelli::Millivolt ? mV : percento;
            motivi << TestoFuoriLimitiCampo(NomePunto(i), Livello(i).Text(), QString::number(INT16_MIN),
                                            QString::number(INT16_MAX) + unita);
            break;
        }
        case Motivo::Ultimo:
            // A number with its unit: the range message, never the one of a missing number.
            // The rule is in percent: shown in millivolts, the box's value is told in both.
            motivi << shell::CompongoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("FUORILIMITI_CAMPO"),
                          {NomePunto(i),
                               (UnitaLivelli == UnitaLivelli::Millivolt ? mv(i) + mV + QStringLiteral(" = ") : QString())
                                   + QString::number(punti[std::size_t(i)].Percentuale.Valore) + percento,
                               QString::number(ecu::PercentualeUltimoMinima) + percento,
                               QString::number(ecu::PercentualeUltimoMassima) + percento});
            break;
        case Motivo::Ordine: {
            // Level i must lie below its neighbour c in voltage. Told from the side of the box
            // typed in, in the unit the levels are shown in: in percent the levels rise with
            // the tank whichever way the sensor runs.
            const bool sale = punti[ecu::PuntoPieno].Millivolt.Valore > punti[ecu::PuntoVuoto].Millivolt.Valore;
            int a = i, b = esito.confronto;
            bool sotto = true;      // a must be below b
            const bool inMillivolt = UnitaLivelli == UnitaLivelli::Millivolt;
            // With a falling sensor a lower voltage means a fuller tank, so "below in voltage"
            // becomes "above in percent". If level 3 must lie below level 2 in voltage, the
            // message says that 3 must be above 2.
            if (!inMillivolt && !sale)
                sotto = false;      // falling: level i above the level before it
            // When the number was typed into the other box of the pair, the sentence is turned
            // round and keeps its meaning: "3 above 2" becomes "2 below 3".
            if (digitato == b) {
                std::swap(a, b);
                sotto = !sotto;
            }
            auto valore = [&](int k) {
                if (inMillivolt)
                    return mv(k) + mV;
                const QString p = QString::number(punti[std::size_t(k)].Percentuale.Valore) + percento;
                return p;
            };
            QString va = valore(a), vb = valore(b);
            // In percent a pair in order can fail only by its voltages, rounded to one value.
            const double pa = punti[std::size_t(a)].Percentuale.Valore, pb = punti[std::size_t(b)].Percentuale.Valore;
            // Here the percentages already satisfy the rule and the message would seem to
            // contradict itself, so the voltages are added. With levels at 50 % and 51 % that both
            // come to 1205 mV, the first reads "50 % = 1205 mV".
            if (!inMillivolt && (sotto ? pa < pb : pa > pb)) {
                va += QStringLiteral(" = ") + mv(a) + mV;
                vb += QStringLiteral(" = ") + mv(b) + mV;
            }
            const QString relazione = testo(sotto ? "RIFIUTO.SOTTO" : "RIFIUTO.SOPRA", {NomePunto(a), va, NomePunto(b), vb});
            motivi << testo(inMillivolt ? (sale ? "RIFIUTO.SALE" : "RIFIUTO.SCENDE") : "RIFIUTO.LIVELLI", {relazione});
            break;
        }
        case Motivo::Distanza:
            motivi << testo("RIFIUTO.DISTANZA", {QString::number(ecu::DistanzaMinimaMillivolt), mv(ecu::PuntoPieno), mv(ecu::PuntoVuoto)});
            break;
        }
    }
    if (esito.sensore)
        motivi << testo("RIFIUTO.SENSORE");
    if (esito.tempo)
        motivi << TestoFuoriLimitiCampo(LabSerb(0).Caption(), DatoTempo.Text(), QStringLiteral("0"),
                                        QString::number(ecu::TempoMassimo));
    // One reason per line, at most three: level, sensor and time. A valid result gives an empty
    // text.
    return motivi.join(QLatin1Char('\n'));
}

// Changes only the bit of value 2 in the stored copy and keeps the others: 5 becomes 7 for choice
// 1, and 7 becomes 5 for choice 0. Nothing is sent from here.
void TelaioSerbatoio::ImpostoTipoSensore(int scelta)
{
    auto &copia = ecu::parametri().ParametriSerbatoio[ecu::ElementoSerbatoio::CopiaAbilSensori];
    // The value is held as a double, so it is rounded before the bit work; a plain cast would turn
    // 4.9999 into 4 and lose a bit.
    const qint64 v = qint64(std::llround(copia.Valore));
    copia.Valore = double(scelta == 1 ? (v | 2) : (v & ~qint64(2)));
}

// ---- ecu::VistaSerbatoio ---------------------------------------------------------------------

void TelaioSerbatoio::MostroLivello(int punto, const QString &testo)
{
    Livello(punto).setText(testo);
}

void TelaioSerbatoio::ImpostoSensore(int scelta, const QString &testoTempo)
{
    platform::OptionButton &o = SceltaSens(scelta);
    o.setEnabled(false);
    o.setValue(true);
    DatoTempo.setText(testoTempo);
    // The option ends up enabled whatever it was before, but it still answers only while BoxSens,
    // its parent, is enabled too.
    o.setEnabled(true);
}

void TelaioSerbatoio::MostroSensoreETempo(bool visibili)
{
    for (QWidget *w : std::initializer_list<QWidget *>{&BoxSens, &LabSerb(0), &DuePunti(4), &DatoTempo})
        w->setVisible(visibili);
    // Hiding a control does not disable it, and EsitoLivelli looks at whether BoxSens is enabled,
    // so both states are set together.
    BoxSens.setEnabled(visibili);
    DatoTempo.setEnabled(visibili);
}

// The fuel must be 0 or 1, because the other button is found as 1 - carburante. The two share one
// place, so one is hidden and disabled as the other appears.
void TelaioSerbatoio::MostroPredefiniti(int carburante)
{
    Predefiniti(carburante).setEnabled(true);
    Predefiniti(carburante).setVisible(true);
    Predefiniti(1 - carburante).setEnabled(false);
    Predefiniti(1 - carburante).setVisible(false);
}

} // namespace screens
