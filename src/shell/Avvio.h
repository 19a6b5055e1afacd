#pragma once
// Start-up of the program: working folder, single instance, edition, decimal separator, map
// folders, leftover temporaries, language, then the initialisations other subsystems
// register, in that order. The main window's load writes the default settings.
#include <QFileDevice>
#include <QLockFile>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace shell {

// Initialisations run once by the start-up after the language is chosen and before the main
// window is shown (the ECU subsystem registers its parameter set-up here), in order of
// registration.
void RegistroInizializzazione(std::function<void()> passo);
// Steps run by CaricoFinestraPrincipale after the default settings are written.
void RegistroCaricamento(std::function<void()> passo);
// Empties both lists (tests).
void AzzeroRegistrazioni();

// The single-instance lock of the program folder; null when it could not be taken, with the
// reason in *motivo (LockFailedError: another instance holds it).
std::unique_ptr<QLockFile> BloccoIstanza(const QString &cartellaProgramma, QLockFile::LockError *motivo = nullptr);

enum class EsitoAvvio { Avviato, AltraIstanza, CartellaNonValida };

// A folder no file can be created in: the folder, the system's error and its reason.
struct CartellaNonScrivibile
{
    QString cartella;
    QFileDevice::FileError errore = QFileDevice::NoError;
    QString motivo;
};

struct Avvio
{
    EsitoAvvio esito = EsitoAvvio::CartellaNonValida;
    // Avviato in a program folder that cannot be written: told once the main window is up
    // (AvvisoSolaLettura).
    std::optional<CartellaNonScrivibile> solaLettura;
    std::unique_ptr<QLockFile> blocco;  // held while the program runs; null when the folder
                                        // allows no lock file (read-only), which does not stop
                                        // the start
    ~Avvio();
    Avvio();
    Avvio(Avvio &&) noexcept;
    Avvio &operator=(Avvio &&) noexcept;
};

// Why no file can be created in a folder, as the system tells it; nullopt when one can.
std::optional<CartellaNonScrivibile> MotivoCartellaNonScrivibile(const QString &cartella);

// The text of a refused start in the language the start chose: AltraIstanza [AVVIO]
// "ALTRAISTANZA"; "" for a program folder that cannot be used (no language can be read).
QString MessaggioAvvio(EsitoAvvio esito);
// The warning of a program folder that cannot be written ([AVVIO] "SOLALETTURA"): the folder
// and the reason, shown as they are when the language has no text for it.
QString AvvisoSolaLettura(const CartellaNonScrivibile &cartella);

// The start-up for a program folder and an edition text; resets the shell state first.
Avvio Main(const QString &cartellaProgramma, const QString &testoEdizione);

// Writes into "VARODEX93.INI" every default key that is missing (the whole file when it is
// missing); values already there stay. Write failures are ignored.
void CreoFileImpostazioni();

// The default value of a key of "VARODEX93.INI", as CreoFileImpostazioni writes it; "" for
// a key without one. Readers of a setting use it as the value of a missing key.
QString ImpostazionePredefinita(const QString &sezione, const QString &chiave);

// The main window's load: the default settings, then the registered load steps.
void CaricoFinestraPrincipale();

// Caption of the main window for the edition and mode, from the language file.
QString TitoloFinestraPrincipale();

} // namespace shell
