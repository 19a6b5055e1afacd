/*
 * Composes the texts that refuse a typed value and shows them in an information box. The cell
 * functions hand their text straight to AvvisoRifiuto; the field texts are returned to the caller,
 * and only the out-of-range one also has a function here that shows it. Wording is looked up by
 * key in one section, and the trimmed values fill its places in the order they are passed. A flag
 * shared by the whole file lets one refusal show at a time.
 */
#include "screens/AvvisoLimiti.h"

#include "screens/FiltroCaselle.h"
#include "shell/MsgBox1.h"
#include "shell/Testi.h"

#include <QScopedValueRollback>

namespace screens {

namespace {

const QString Sezione = QStringLiteral("SEGNALAZIONI");

// A refusal on screen: the focus its box takes from a field may have that field checked and
// refused again, which the box in front tells already.
bool avvisoAperto = false;

} // namespace

void AvvisoRifiuto(const QString &testo)
{
    // A refusal that comes while another is showing is dropped, not queued.
    if (avvisoAperto)
        return;
    // The flag goes back to false on every way out, an exception included; otherwise one failed
    // box would silence all later refusals.
    const QScopedValueRollback<bool> aperto(avvisoAperto, true);
    shell::VisualizzoMessaggio(testo, shell::Tasti::OK | shell::Tasti::IconaInformazione,
                               shell::LeggoTesto(Sezione, QStringLiteral("TITOLO_1")), 0);
}

void AvvisoFuoriLimitiCella(const QString &valore, const QString &minimo, const QString &massimo)
{
    AvvisoRifiuto(shell::CompongoTesto(Sezione, QStringLiteral("FUORILIMITI_CELLA"),
                      {valore.trimmed(), minimo.trimmed(), massimo.trimmed()}));
}

void AvvisoFormaCella(const QString &testo, const std::optional<FormaCella> &forma)
{
    // Without a form there are no limits or decimals to quote, so the text carries the entry
    // alone.
    if (!forma) {
        AvvisoRifiuto(shell::CompongoTesto(Sezione, QStringLiteral("FORMA_CELLA_LIBERA"), {testo.trimmed()}));
        return;
    }
    // The kind of number is a phrase of its own, put whole into the sentence: 0 decimals picks the
    // whole-number phrase, 2 fills "2" into the decimals phrase.
    const QString numero = forma->decimali == 0
                               ? shell::LeggoTesto(Sezione, QStringLiteral("FORMA_INTERO"))
                               : shell::CompongoTesto(Sezione, QStringLiteral("FORMA_DECIMALI"), {QString::number(forma->decimali)});
    AvvisoRifiuto(shell::CompongoTesto(Sezione, QStringLiteral("FORMA_CELLA"),
                      {testo.trimmed(), numero, forma->minimo.trimmed(), forma->massimo.trimmed()}));
}

void AvvisoSenzaMenoCella(const QString &testo, const QString &minimo, const QString &massimo)
{
    AvvisoRifiuto(shell::CompongoTesto(Sezione, QStringLiteral("SENZAMENO_CELLA"),
                      {testo.trimmed(), minimo.trimmed(), massimo.trimmed()}));
}

QString TestoSenzaMenoCampo(const QString &campo, const QString &valore, const QString &minimo, const QString &massimo)
{
    return shell::CompongoTesto(Sezione, QStringLiteral("SENZAMENO_CAMPO"),
        {campo.trimmed(), valore.trimmed(), minimo.trimmed(), massimo.trimmed()});
}

QString TestoFormaCampo(const QString &campo, const QString &valore, int decimali, const QString &minimo,
                        const QString &massimo)
{
    const QString numero = decimali == 0
                               ? shell::LeggoTesto(Sezione, QStringLiteral("FORMA_INTERO"))
                               : shell::CompongoTesto(Sezione, QStringLiteral("FORMA_DECIMALI"), {QString::number(decimali)});
    // The phrase goes in third, after field and value, so the limits are the fourth and fifth
    // values here.
    return shell::CompongoTesto(Sezione, QStringLiteral("FORMA_CAMPO"),
        {campo.trimmed(), valore.trimmed(), numero, minimo.trimmed(), massimo.trimmed()});
}

QString TestoFuoriLimitiCampo(const QString &campo, const QString &valore, const QString &minimo,
                              const QString &massimo)
{
    // The missing-number text takes no valore, so the limits move up one place: minimo is its
    // second value, not its third.
    if (!TestoNumerico(valore))
        return shell::CompongoTesto(Sezione, QStringLiteral("FUORILIMITI_VUOTO"),
            {campo.trimmed(), minimo.trimmed(), massimo.trimmed()});
    return shell::CompongoTesto(Sezione, QStringLiteral("FUORILIMITI_CAMPO"),
        {campo.trimmed(), valore.trimmed(), minimo.trimmed(), massimo.trimmed()});
}

void AvvisoFuoriLimitiCampo(const QString &campo, const QString &valore, const QString &minimo,
                            const QString &massimo)
{
    // Shown through AvvisoRifiuto, so it too is dropped while another refusal is up.
    AvvisoRifiuto(TestoFuoriLimitiCampo(campo, valore, minimo, massimo));
}

} // namespace screens
