/*
 * Lets the user pick a predefined map file, checks it and loads it. The button opens a box over
 * the form and locks the controls behind it; OK runs ControlloMappaPredefinita on the chosen name,
 * and a refusal is shown in the box, which stays open for another choice. An accepted file is
 * loaded, the box closed and any out-of-limit cells reported. The online load moves the
 * last-written planes into the undo planes before it queues the maps, and puts the grids back when
 * the reader fails.
 */
#include "screens/adaptivity/MappePredefinite.h"

#include "ecu/Parametri.h"
#include "ecu/images/ControlloDownload.h"
#include "platform/Paths.h"
#include "screens/CodaScritture.h"
#include "screens/adaptivity/ArricchimComune.h"
#include "screens/adaptivity/Arricchimento.h"
#include "screens/adaptivity/ScrittureArricchim.h"
#include "screens/adaptivity/TelaioArricchim.h"
#include "shell/File.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QFileInfo>

namespace screens {

namespace {

using M = MappaArricchim;

// Geometry of the box (twips).
constexpr int LarghezzaBoxDef = 4800;
constexpr int AltezzaBoxDef = 4800;
constexpr int MargineBox = 150;
constexpr int AltezzaRigaDef = 285;
constexpr int AltezzaLista = 2100;
constexpr int LarghezzaTastoBox = 1500;
constexpr int AltezzaTastoBox = 400;

} // namespace

QString CartellaMappePredefinite()
{
    return shell::PercorsoProgramma(shell::edizione().CartellaMappeBase + u'\\');
}

// The checks run from the name to the content, and the first that fails decides the answer. The
// records are checked only once the name and the length have passed. danno is written only for the
// two damage kinds, so the caller must read it for no other.
std::optional<RifiutoMappaPredefinita> ControlloMappaPredefinita(const QString &cartella, const QString &nome,
                                                                 const QStringList &elencati, files::DannoSet *danno)
{
    using R = RifiutoMappaPredefinita;
    if (nome.trimmed().isEmpty())
        return R::NessunaScelta;
    const QString percorso = cartella + nome;
    // The listed names may be out of date, so the file is looked for again: one deleted after the
    // list was filled is refused here.
    if (!platform::isPlainFileName(nome) || !elencati.contains(nome) || !QFileInfo(percorso).isFile())
        return R::NomeNonValido;
    if (QFileInfo(percorso).size() != LunghezzaMappaPredefinita)
        return R::Lunghezza;
    if (const std::optional<files::DannoSet> d = files::ControlloMappe(percorso)) {
        if (danno)
            *danno = *d;
        // Damage of any other type counts as a bad line, and the caller then shows danno.record.
        return d->tipo == files::DannoSet::Tipo::MappaNonIntera ? R::MappaNonIntera : R::RigaGuasta;
    }
    return std::nullopt;
}

QString ChiaveRifiutoMappaPredefinita(RifiutoMappaPredefinita rifiuto)
{
    switch (rifiuto) {
    case RifiutoMappaPredefinita::NessunaScelta:
        return QStringLiteral("SEGNALAZIONE2.0");
    case RifiutoMappaPredefinita::NomeNonValido:
        return QStringLiteral("SEGNALAZIONE2.1");
    case RifiutoMappaPredefinita::Lunghezza:
        return QStringLiteral("SEGNALAZIONE2.2");
    case RifiutoMappaPredefinita::RigaGuasta:
        return QStringLiteral("SEGNALAZIONE2.3");
    // Leaves the switch for the return below, which also gives the function a value for a number
    // outside the enum.
    case RifiutoMappaPredefinita::MappaNonIntera:
        break;
    }
    return QStringLiteral("SEGNALAZIONE2.4");
}

bool CaricoMappePredefiniteOnline(VistaArricchim &vista, const QString &percorso)
{
    StatoArricchim &s = statoArricchim();
    ServiziCoda &servizi = serviziCoda();
    // The earlier setting is kept and put back on both ways out, so a time-out that was already
    // off stays off.
    const bool timeOut = servizi.TimeOutAttivo();
    servizi.AbilitoTimeOut(false);
    if (!PrendoDatiFileOnline(vista, percorso)) {
        // Whatever the grids showed goes back to what the ECU was last sent.
        for (int m = 0; m < NumeroMappe; ++m)
            for (int r = 0; r < LatoMappa; ++r)
                for (int c = 0; c < LatoMappa; ++c)
                    MostroCella(vista, M(m), r, c, s.DaInviare[std::size_t(m)][std::size_t(r)][std::size_t(c)]);
        servizi.AbilitoTimeOut(timeOut);
        shell::VisualizzoMessaggio(shell::LeggoTesto(vista.NomeVideata(), QStringLiteral("SEGNALAZIONE.0")),
                                   shell::Tasti::IconaInformazione,
                                   shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")), 0);
        return false;
    }
    // Makes the next undo take back all three maps and the enable flags together, in
    // ClickAnnullaUltima.
    s.MappePredefiniteCaricate = true;
    for (int m = 0; m < NumeroMappe; ++m) {
        Mappa16x16 &daInviare = s.DaInviare[std::size_t(m)];
        // The undo plane must take the old plane before the loop below overwrites it with the
        // grid; the other way round the undo would only restore the loaded file.
        s.Annulla[std::size_t(m)] = daInviare;
        for (int r = 0; r < LatoMappa; ++r)
            for (int c = 0; c < LatoMappa; ++c)
                daInviare[std::size_t(r)][std::size_t(c)] = CellaGriglia(vista, M(m), r, c);
    }
    // The petrol map in use is the loaded one: a later petrol edit takes it as its undo copy.
    s.MappaBenzina = s.DaInviare[std::size_t(M::Benzina)];
    vista.AbilitoAnnullaUltima(true);
    servizi.AbilitoTimeOut(timeOut);
    shell::stato().ModificheVideata = true;
    // The words are read back from the grids, so the reader must have filled them by now. Codes
    // run upwards from the one given: 206 to 208 for the maps, 209 for the enable byte.
    MandoMappe(vista, 0, 0, true, CodiceArricchim::Arricchimento);
    return true;
}

// ---- The box of the shared frame ------------------------------------------------------------

void TelaioArricchim::CreoBoxDef()
{
    BoxDef.setParent(&form_);
    BoxDef.setObjectName(QStringLiteral("BoxDef"));
    BoxDef.Move(0, 0, LarghezzaBoxDef, AltezzaBoxDef);
    const int larghezza = LarghezzaBoxDef - 2 * MargineBox;
    int y = 2 * MargineBox;
    LabMDef.Load(0, &BoxDef).Move(MargineBox, y, larghezza, AltezzaRigaDef);
    y += AltezzaRigaDef + 60;
    ListaARR.setParent(&BoxDef);
    ListaARR.setObjectName(QStringLiteral("ListaARR"));
    ListaARR.Move(MargineBox, y, larghezza, AltezzaLista);
    y += AltezzaLista + 60;
    MappaSel.setParent(&BoxDef);
    MappaSel.setObjectName(QStringLiteral("MappaSel"));
    MappaSel.Move(MargineBox, y, larghezza, AltezzaRigaDef);
    MappaSel.setFrameShape(QFrame::Panel);
    y += AltezzaRigaDef + 60;
    Segnalazione2.setParent(&BoxDef);
    Segnalazione2.setObjectName(QStringLiteral("Segnalazione2"));
    // The refusal line wraps over the room left above the buttons: a reason is read whole.
    const int yTasti = AltezzaBoxDef - MargineBox - AltezzaTastoBox;
    // Here y has reached 3150 and yTasti is 4250, which leaves a height of 1040 twips.
    Segnalazione2.Move(MargineBox, y, larghezza, yTasti - 60 - y);
    Segnalazione2.setWordWrap(true);
    Segnalazione2.setAlignment(Qt::AlignLeft | Qt::AlignTop);
    Segnalazione2.setForeColor(platform::colour::Red);
    TastoOKMappe.setParent(&BoxDef);
    TastoOKMappe.setObjectName(QStringLiteral("TastoOKMappe"));
    TastoOKMappe.Move(LarghezzaBoxDef / 2 - 120 - LarghezzaTastoBox, yTasti, LarghezzaTastoBox, AltezzaTastoBox);
    TastoAnnullaMappe.setParent(&BoxDef);
    TastoAnnullaMappe.setObjectName(QStringLiteral("TastoAnnullaMappe"));
    TastoAnnullaMappe.Move(LarghezzaBoxDef / 2 + 120, yTasti, LarghezzaTastoBox, AltezzaTastoBox);

    ListaARR.Click = [this] {
        // The choice is kept in mappaScelta_, which the OK button reads instead of asking the
        // list.
        mappaScelta_ = ListaARR.FileName();
        MappaSel.setCaption(mappaScelta_);
    };
    ListaARR.GotFocus = [this] { Segnalazione2.setCaption(QString()); };
    TastoOKMappe.Click = [this] { ClickTastoOKMappe(); };
    TastoAnnullaMappe.Click = [this] { ClickTastoAnnullaMappe(); };
    BoxDef.setEnabled(false);
    BoxDef.setVisible(false);
}

// Opens the box and locks the grids, the exit and the buttons behind it, which ChiudoBoxDef gives
// back. When the sensor check fails, a message is shown and nothing opens.
void TelaioArricchim::ClickMappeDefault()
{
    if (!SensoriPerAbilitazione()) {
        AvvisoSensoriMancanti();
        return;
    }
    const QString cartella = CartellaMappePredefinite();
    shell::CreoPercorso(cartella);
    // An earlier choice is forgotten, so OK without a new one is refused as NessunaScelta.
    mappaScelta_.clear();
    MappaSel.setCaption(QString());
    ListaARR.setPattern(QString::fromLatin1(FiltroMappePredefinite));
    ListaARR.setPath(cartella);
    ListaARR.setListIndex(-1);
    for (M m : {M::Benzina, M::Arricchimento, M::Stato})
        AbilitoGriglia(m, false);
    AbilitoUscita(false);
    Avanzate.setEnabled(false);
    BoxDef.Move(form_.ScaleWidth() / 2 - BoxDef.Width() / 2, form_.ScaleHeight() / 2 - BoxDef.Height() / 2);
    BoxDef.setEnabled(true);
    BoxDef.setVisible(true);
    BoxDef.raise();
    MappeDefault.setEnabled(false);
    Segnalazione2.setCaption(QString());
}

void TelaioArricchim::ClickTastoOKMappe()
{
    Clessidra();
    QStringList elencati;
    // The name is checked against the list as the user sees it, not against a fresh reading of the
    // folder.
    for (int i = 0; i < ListaARR.ListCount(); ++i)
        elencati << ListaARR.List(i);
    const QString cartella = CartellaMappePredefinite();
    const QString nome = mappaScelta_;
    files::DannoSet danno;
    if (const std::optional<RifiutoMappaPredefinita> rifiuto = ControlloMappaPredefinita(cartella, nome, elencati, &danno)) {
        Beep();
        // A damaged file is named with its first bad line, or with why it is not whole.
        QStringList valori;
        switch (*rifiuto) {
        case RifiutoMappaPredefinita::RigaGuasta:
            valori = {nome, QString::number(danno.record)};
            break;
        case RifiutoMappaPredefinita::MappaNonIntera:
            valori = {nome, ecu::images::TestoMotivo(danno.intera)};
            break;
        case RifiutoMappaPredefinita::NessunaScelta:
        case RifiutoMappaPredefinita::NomeNonValido:
        case RifiutoMappaPredefinita::Lunghezza:
            break;
        }
        Segnalazione2.setCaption(shell::CompongoTesto(NomeVideata(), ChiaveRifiutoMappaPredefinita(*rifiuto), valori));
        PuntatoreNormale();
        return;
    }
    // The load comes before ChiudoBoxDef, which enables the grids from flags the load may have
    // changed. The box closes even if the load fails.
    const bool caricato = CaricoMappePredefinite(cartella + nome);
    ChiudoBoxDef();
    PuntatoreNormale();
    if (!caricato)
        return;
    // A warning only: the maps are loaded by now, whatever cells it names.
    if (const std::vector<CellaFuoriLimiti> celle = CelleFuoriLimiti(cartella + nome); !celle.empty())
        shell::VisualizzoMessaggio(AvvisoCelleFuoriLimiti(cartella + nome, celle), shell::Tasti::IconaInformazione,
                                   shell::LeggoTesto(QStringLiteral("SEGNALAZIONI"), QStringLiteral("TITOLO_1")), 0);
}

void TelaioArricchim::ClickTastoAnnullaMappe()
{
    ChiudoBoxDef();
}

void TelaioArricchim::ChiudoBoxDef()
{
    // The first flag governs the enrichment grid and the second the petrol grid; the state grid
    // does not depend on either.
    const auto &flag = ecu::parametri().AbilArricchimento;
    AbilitoGriglia(M::Stato, true);
    AbilitoGriglia(M::Arricchimento, ValeUno(flag[0]));
    AbilitoGriglia(M::Benzina, ValeUno(flag[1]));
    AbilitoUscita(true);
    MappeDefault.setEnabled(true);
    Avanzate.setEnabled(true);
    BoxDef.setEnabled(false);
    BoxDef.setVisible(false);
}

} // namespace screens
