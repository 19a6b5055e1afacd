#include "Avvio.h"

#include "File.h"
#include "Stato.h"
#include "Testi.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QLockFile>
#include <QTemporaryFile>

#include <vector>

namespace shell {

namespace {

// Name of the lock that keeps a second instance from running in the same program folder.
constexpr auto NomeBlocco = "gastool.lock";

std::vector<std::function<void()>> &Inizializzazioni()
{
    static std::vector<std::function<void()>> passi;
    return passi;
}

std::vector<std::function<void()>> &Caricamenti()
{
    static std::vector<std::function<void()>> passi;
    return passi;
}

QString CartellaPulita(const QString &cartella)
{
    QString c = QDir::cleanPath(cartella.trimmed());
    while (c.size() > 1 && (c.endsWith(u'/') || c.endsWith(u'\\')))
        c.chop(1);
    return c;
}

// The third character of 10.4 written in the locale's notation.
QChar SeparatoreDelLocale()
{
    const QString dieciVirgolaQuattro = QLocale().toString(10.4);
    return dieciVirgolaQuattro.size() >= 3 ? dieciVirgolaQuattro[2] : QChar(u'.');
}

void CreoCartelleMappe()
{
    const Edizione &e = edizione();
    const QString base = stato().PercorsoApp + u'\\';
    QStringList tipi = {QStringLiteral("LPG"), QStringLiteral("CNG")};
    if (e.conLiquid())
        tipi << QStringLiteral("LIQUID");
    for (const QString &tipo : tipi) {
        CreoPercorso(base + e.CartellaMappe + u'\\' + tipo + u'\\');
        CreoPercorso(base + QStringLiteral("USER_MAPS\\") + tipo + u'\\');
    }
}

void CancelloTemporanei()
{
    for (const char *nome : {NomeFileMessaggi, NomeFileOrbMappa, NomeFileMappa}) {
        const QString file = PercorsoProgramma(QString::fromLatin1(nome));
        if (QFileInfo(file).isFile())
            QFile::remove(file);
    }
}

struct ValorePredefinito
{
    const char *sezione;
    const char *chiave;
    const char *valore;
};

// Defaults of "VARODEX93.INI". [SERIALE] "PORTA", [IMPOSTAZIONI] "IDENTITATESTER",
// "PASSWORDCATALOGO" and "PASSWORDDIAGNOSTICA" are this tool's own additions: settings files
// written without them stay valid, since each reader has the same value as its default.
// "PASSWORDCATALOGO" and "PASSWORDDIAGNOSTICA" are the passwords the catalogues and the
// diagnostics databases are encrypted with (the delivered files are written with these).
constexpr ValorePredefinito Predefiniti[] = {
    {"GRAFICI", "Grafico_1", "0"},
    {"GRAFICI", "Grafico_2", "2"},
    {"GRAFICI", "Grafico_3", "1"},
    {"GRAFICI", "Grafico_4", "8"},
    {"ULTIMI_PERCORSI", "PROGARCHIVIO", ""},
    {"ULTIMI_PERCORSI", "SALVAONLINE", ""},
    {"ULTIMI_PERCORSI", "SALVAFILEONLINE", ""},
    {"ULTIMI_PERCORSI", "SALVAOFFLINE", ""},
    {"ULTIMI_PERCORSI", "SALVAFILEOFFLINE", ""},
    {"SERIALE", "PORTA", "/dev/ttyUSB0"},
    {"IMPOSTAZIONI", "IDENTITATESTER", "0000000000"},
    {"IMPOSTAZIONI", "PASSWORDCATALOGO", "SENSO"},
    {"IMPOSTAZIONI", "PASSWORDDIAGNOSTICA", "PRUWOK"},
};

} // namespace

Avvio::Avvio() = default;
Avvio::~Avvio() = default;
Avvio::Avvio(Avvio &&) noexcept = default;
Avvio &Avvio::operator=(Avvio &&) noexcept = default;

void RegistroInizializzazione(std::function<void()> passo)
{
    Inizializzazioni().push_back(std::move(passo));
}

void RegistroCaricamento(std::function<void()> passo)
{
    Caricamenti().push_back(std::move(passo));
}

void AzzeroRegistrazioni()
{
    Inizializzazioni().clear();
    Caricamenti().clear();
}

std::unique_ptr<QLockFile> BloccoIstanza(const QString &cartellaProgramma, QLockFile::LockError *motivo)
{
    auto blocco = std::make_unique<QLockFile>(CartellaPulita(cartellaProgramma) + u'/' + QString::fromLatin1(NomeBlocco));
    // Stale only when the process that holds it is gone, however long it has been running.
    blocco->setStaleLockTime(0);
    const bool preso = blocco->tryLock(0);
    if (motivo)
        *motivo = blocco->error();
    if (!preso)
        return nullptr;
    return blocco;
}

std::optional<CartellaNonScrivibile> MotivoCartellaNonScrivibile(const QString &cartella)
{
    const QString pulita = CartellaPulita(cartella);
    QTemporaryFile prova(pulita + QStringLiteral("/.gastool-XXXXXX"));
    if (prova.open())
        return std::nullopt;
    return CartellaNonScrivibile{pulita, prova.error(), prova.errorString()};
}

QString MessaggioAvvio(EsitoAvvio esito)
{
    switch (esito) {
    case EsitoAvvio::AltraIstanza:
        return LeggoTesto(QStringLiteral("AVVIO"), QStringLiteral("ALTRAISTANZA"));
    case EsitoAvvio::Avviato:
    case EsitoAvvio::CartellaNonValida:
        break;
    }
    return QString();
}

QString AvvisoSolaLettura(const CartellaNonScrivibile &cartella)
{
    // Without the language's text the folder and the reason are still shown.
    return CompongoTesto(QStringLiteral("AVVIO"), QStringLiteral("SOLALETTURA"), {cartella.cartella, cartella.motivo});
}

Avvio Main(const QString &cartellaProgramma, const QString &testoEdizione)
{
    Avvio avvio;
    stato().reset();

    const QString cartella = CartellaPulita(cartellaProgramma);
    if (cartella.isEmpty() || !QFileInfo(cartella).isDir() || !QDir::setCurrent(cartella)) {
        avvio.esito = EsitoAvvio::CartellaNonValida;
        return avvio;
    }

    QLockFile::LockError motivo = QLockFile::NoError;
    avvio.blocco = BloccoIstanza(cartella, &motivo);
    stato().PercorsoApp = cartella;
    if (!avvio.blocco) {
        if (motivo == QLockFile::LockFailedError) {
            // The refusal is told in the user's language, chosen only to read that one text.
            ScelgoLingua();
            avvio.esito = EsitoAvvio::AltraIstanza;
            return avvio;
        }
        qWarning("gastool: no lock file in %s, a second instance will not be detected", qPrintable(cartella));
    }

    ImpostoEdizione(testoEdizione);
    stato().SeparatoreDecimale = SeparatoreDelLocale();
    CreoCartelleMappe();
    CancelloTemporanei();
    ScelgoLingua();
    // A folder that cannot be written still starts, but the installer is told at once: the
    // ECU's data cannot be read into it, nor anything saved.
    avvio.solaLettura = MotivoCartellaNonScrivibile(cartella);
    if (avvio.solaLettura)
        qWarning("gastool: the program folder %s cannot be written: %s", qPrintable(cartella),
                 qPrintable(avvio.solaLettura->motivo));
    for (const auto &passo : Inizializzazioni())
        passo();

    avvio.esito = EsitoAvvio::Avviato;
    return avvio;
}

void CreoFileImpostazioni()
{
    // Defaults are written key by key where missing: by the time the main window loads, the
    // start-up has already written the remembered paths, so the file may exist without the
    // rest. A value already there is never changed. Each write replaces the file whole.
    const platform::ProfileFile file = FileImpostazioni();
    for (const ValorePredefinito &v : Predefiniti) {
        const QString sezione = QString::fromLatin1(v.sezione);
        const QString chiave = QString::fromLatin1(v.chiave);
        if (!file.keys(sezione).contains(chiave, Qt::CaseInsensitive))
            file.writeString(sezione, chiave, QString::fromLatin1(v.valore));
    }
}

QString ImpostazionePredefinita(const QString &sezione, const QString &chiave)
{
    for (const ValorePredefinito &v : Predefiniti)
        if (sezione.compare(QLatin1String(v.sezione), Qt::CaseInsensitive) == 0
            && chiave.compare(QLatin1String(v.chiave), Qt::CaseInsensitive) == 0)
            return QString::fromLatin1(v.valore);
    return QString();
}

void CaricoFinestraPrincipale()
{
    CreoFileImpostazioni();
    for (const auto &passo : Caricamenti())
        passo();
}

QString TitoloFinestraPrincipale()
{
    return LeggoTesto(QStringLiteral("MDISEQF"), edizione().chiaveCaption(stato().ModoOffline));
}

} // namespace shell
