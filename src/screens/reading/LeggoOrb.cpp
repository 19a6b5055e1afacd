/*
 * Shows the progress of a two-pass read of the ECU image over the main menu and hands control back
 * when it ends. The constructor lays out the form, takes the place of the reading screen and
 * starts the read, whose answers then arrive through the VideataLettura overrides. Scarico undoes
 * that registration and enables the menu again, so both end handlers call it before they open or
 * unload a screen.
 */
#include "screens/reading/LeggoOrb.h"

#include "ecu/FileLavoro.h"
#include "ecu/Interprete.h"
#include "kline/ListeSeguite.h"
#include "platform/forms/Units.h"
#include "shell/GestioneVideate.h"
#include "shell/Stato.h"
#include "shell/Testi.h"

#include <QDebug>
#include <QFont>

namespace screens {

namespace {
// Also the name FineParametri reopens the screen by, so it must stay equal to the literal in
// RegistroLeggoOrb.
const QString Sezione = QStringLiteral("LeggoOrb");
} // namespace

LeggoOrb::LeggoOrb(QWidget *parent)
    : platform::Form(parent), Segnalazione(this), BarraLettura(this),
      apertura_(*this, {ecu::PostoVideata{[this] {
                                         ImpostoVideataLettura(ecu::Operazione::LeggoOrb, this);
                                         ecu::ImpostoChiusuraLeggoOrb([this] { shell::ScaricoVideata(this); });
                                     },
                                     [this](bool) {
                                         // Only the form still registered clears the hooks; if
                                         // another instance has taken the place, its hooks stay.
                                         if (&ecu::videataLettura(ecu::Operazione::LeggoOrb) == this) {
                                             ecu::ImpostoVideataLettura(ecu::Operazione::LeggoOrb, nullptr);
                                             ecu::ImpostoChiusuraLeggoOrb(nullptr);
                                         }
                                     }}})
{
    setObjectName(Sezione);
    setCaption(QStringLiteral("LETTURA PARAMETRI CENTRALINA"));
    setWindowFlags(windowFlags() & ~Qt::WindowCloseButtonHint);
    setBackColor(shell::edizione().ColoreSfondo);
    setCaption(shell::LeggoTesto(Sezione, QStringLiteral("CAPTION")));
    setWidth(Larghezza);
    setHeight(Altezza);
    if (QWidget *menu = shell::MenuCaricato()) {
        // Centred on the menu in twips: a menu 12000 wide gives (12000 - 7170) / 2 = 2415.
        setLeft((platform::pixelsToTwips(menu->width()) - Larghezza) / 2);
        setTop((platform::pixelsToTwips(menu->height()) - Altezza) / 2);
    }

    Segnalazione.setObjectName(QStringLiteral("Segnalazione"));
    Segnalazione.setAlignment(Qt::AlignCenter);
    Segnalazione.setWordWrap(true);
    QFont grassetto = Segnalazione.font();
    grassetto.setBold(true);
    Segnalazione.setFont(grassetto);
    Segnalazione.setForeColor(platform::colour::Red);
    Segnalazione.setLeft(120);
    Segnalazione.setTop(240);
    Segnalazione.setWidth(Larghezza - 240);
    Segnalazione.setHeight(840);
    BarraLettura.setObjectName(QStringLiteral("BarraLettura"));
    BarraLettura.setLeft(240);
    BarraLettura.setTop(1320);
    BarraLettura.setWidth(Larghezza - 480);
    BarraLettura.setHeight(360);

    Unload = [this](bool &) { Scarico(); };

    // Set before the read starts, because Scarico does nothing while it is false and a failed
    // start must still be undone.
    registrata_ = true;
    try {
        const QString chiave = ecu::CaricoLetturaOrb(shell::stato().ModoLettura);
        if (!chiave.isEmpty())
            Segnalazione.setCaption(shell::LeggoTesto(Sezione, chiave));
    } catch (const std::exception &e) {
        // A working file that cannot be replaced: nothing is read. The screen goes once its
        // load is over (the menu comes back) and the installer is told why.
        qWarning().noquote() << "image read not started:" << e.what();
        const auto *file = dynamic_cast<const ecu::ErroreFile *>(&e);
        kline::AvvisoInterruzione(
            kline::TestoInterruzione("IMMAGINE", {kline::TestoInterruzione("MOTIVO.FILE", {file ? file->motivo() : QString()})}));
        // Queued because the constructor is still running: unloading here would destroy a form not
        // yet fully built.
        QMetaObject::invokeMethod(this, [this] { shell::ScaricoVideata(this); }, Qt::QueuedConnection);
    }
}

LeggoOrb::~LeggoOrb()
{
    Scarico();
}

// The unload gives the menu back and the read's hooks go with the form.
void LeggoOrb::Scarico()
{
    // Reached from Unload, the destructor and both end handlers, but effective once. A second pass
    // by the old form could enable the menu during the map read.
    if (!registrata_)
        return;
    registrata_ = false;
    apertura_.Rilascio();
    if (QWidget *menu = shell::MenuCaricato())
        menu->setEnabled(true);
}

void LeggoOrb::Avanzamento(int valore, int massimo)
{
    BarraLettura.setMax(massimo);
    BarraLettura.setValue(valore);
}

void LeggoOrb::Messaggio(const QString &testo)
{
    Segnalazione.setCaption(testo);
}

void LeggoOrb::Abilito()
{
    setEnabled(true);
}

// The screen is unloaded and loaded again for the map area; the menu stays disabled.
void LeggoOrb::FineParametri()
{
    // The hooks are released before the new instance registers its own. Scarico also enables the
    // menu, hence the disabling below.
    Scarico();
    if (!shell::AproVideata(Sezione))
        ecu::VideataLettura::FineParametri();
    if (QWidget *menu = shell::MenuCaricato())
        menu->setEnabled(false);
}

void LeggoOrb::FineMappe(int codice)
{
    Scarico();
    shell::ScaricoVideata(this);
    // Qualified to reach the base handler; a plain call would re-enter this override.
    ecu::VideataLettura::FineMappe(codice);
}

void RegistroLeggoOrb()
{
    shell::RegistroVideata(QStringLiteral("LeggoOrb"), [](QWidget *parent) -> std::unique_ptr<platform::Form> {
        return std::make_unique<LeggoOrb>(parent);
    });
}

} // namespace screens
