/*
 * Finds a ready-made row of RPM-signal parameters in the sensor catalogue and copies it into the
 * Valore fields of ParametriGiri. The lookups differ in how they pick table and key: measured
 * pulses, an entry of the screen's list, or the signal source. A row they find ends in
 * ApplicoParametriGiri, which also reports the list items the new values select. ValoreSalvato is
 * left alone here.
 */
#include "screens/sensors/RicercheGiri.h"

#include "catalog/Catalogo.h"
#include "ecu/Decodifica.h"

#include <optional>

namespace screens {

namespace {

namespace C = ecu::CampoGiri;

// The parameter columns, in the order of the values below.
const QStringList Colonne = {
    QStringLiteral("ImpulsiRPM"), QStringLiteral("TOut_Safety"),   QStringLiteral("PercWinTON"),
    QStringLiteral("GiriMaxAttendibilita"), QStringLiteral("PercSafetyTOn"), QStringLiteral("PercWinDP"),
    QStringLiteral("TOnMinCutOff"), QStringLiteral("Riservato1"), QStringLiteral("Riservato2"),
    QStringLiteral("Riservato3"), QStringLiteral("Riservato4"),
};
// Positions in the values read through Colonne, so both must keep the same order. The Riservato
// columns come last and need no name, since their values are not used.
enum : std::size_t { Impulsi, TOut, WinTON, GiriMax, SafTON, WinDP, TOnMin };

QString TabellaSegnali(double tipoImpianto)
{
    return QString::fromLatin1(ecu::VarodexSemi(tipoImpianto) ? "GIRI_SEMI" : "GIRI");
}

RigaGiriApplicata Applico(const std::optional<catalog::Riga> &riga)
{
    return riga ? ApplicoParametriGiri(*riga) : RigaGiriApplicata{};
}

} // namespace

RigaGiriApplicata ApplicoParametriGiri(const catalog::Riga &riga)
{
    RigaGiriApplicata esito;
    esito.trovata = true;
    // All columns are read before the first field is written, so an incomplete row cannot leave a
    // mixture of old and new values.
    const auto v = riga.numeri(Colonne);
    if (!v)
        return esito;
    auto &g = ecu::parametri().ParametriGiri;
    g[C::ImpulsiRPM].Valore = (*v)[Impulsi];
    g[C::TOut_Safety].Valore = (*v)[TOut];
    // A column value of 64 gives 50 percent. The list item is sought with the full quotient,
    // before the stored value is cut to three decimals.
    const double winTON = (*v)[WinTON] / 1.28;
    esito.voci.PercWinTON = ecu::VoceUguale(ecu::VociPercWinTON, winTON);
    g[C::PercWinTON].Valore = ecu::AttraversoFormato(winTON, QStringLiteral("#0.000"));
    g[C::GiriMaxAttendibilita].Valore = ecu::AttraversoFormato((*v)[GiriMax], QStringLiteral("#0"));
    const int sicurezza = ecu::VoceUguale(ecu::VociPercSafTON, (*v)[SafTON]);
    // The result also indexes the list, so a negative one must not get through.
    if (sicurezza >= 0) {
        esito.voci.PercSafTON = sicurezza;
        g[C::PercSafetyTOn].Valore = ecu::VociPercSafTON[std::size_t(sicurezza)].valore;
    }
    // The item is looked up from the stored step, so the list and the field agree even when the
    // column was out of range.
    g[C::PercWinDP].Valore = ecu::GiriDaFile(C::PercWinDP, (*v)[WinDP], 0);
    esito.voci.PercWinDP = ecu::VoceUguale(ecu::VociPercWinDP, g[C::PercWinDP].Valore);
    // From microseconds to milliseconds: 2500 becomes 2.5.
    g[C::TOnMinCutOff].Valore = ecu::AttraversoFormato(ecu::DividoPerMille((*v)[TOnMin]), QStringLiteral("#0.000"));
    esito.applicata = true;
    return esito;
}

RigaGiriApplicata CercoParametriGiri(double tipoImpianto)
{
    catalog::CatalogoAperto catalogo;
    if (!catalogo.aperto())
        return {};
    const QString tabella = TabellaSegnali(tipoImpianto);
    const ecu::StatoGiri &s = ecu::statoGiri();
    if (s.TipoSegnaleGiriMisurato == 0)
        return Applico(catalog::CercoUguale(tabella, QStringLiteral("PER_INSTALLAZIONE"), {0}));
    // The search starts at type 1 with 0 pulses and can run on into later types, hence the break.
    // With 10..40 measured, a row for 12..30 is taken and a row for 5..30 is passed over.
    for (const catalog::Riga &r : catalog::CercoDaMaggioreUguale(tabella, QStringLiteral("PER_IMPULSI"), {1, 0})) {
        if (r.numero(QStringLiteral("TipoInstallazione")) != 1.0)
            break;
        const auto minimo = r.numero(QStringLiteral("Impulsi_Min"));
        const auto massimo = r.numero(QStringLiteral("Impulsi_Max"));
        if (minimo && massimo && s.ImpulsiMinMisurati <= *minimo && s.ImpulsiMaxMisurati >= *massimo)
            return ApplicoParametriGiri(r);
    }
    return {};
}

RigaGiriApplicata PrendoRigaSegnale(double tipoImpianto, int voce, int impulsiRPM)
{
    catalog::CatalogoAperto catalogo;
    if (!catalogo.aperto())
        return {};
    const QString tabella = TabellaSegnali(tipoImpianto);
    if (voce == 0)
        return Applico(catalog::CercoUguale(tabella, QStringLiteral("PER_INSTALLAZIONE"), {0}));
    return Applico(catalog::CercoUguale(tabella, QStringLiteral("PER_IMPULSI"), {1, impulsiRPM}));
}

RigaGiriApplicata PrendoRigaSorgente(double tipoImpianto, int sorgente)
{
    // Tested before the catalogue is opened, so other sources cost no file access.
    if (sorgente != 0 && sorgente != 2)
        return {};
    catalog::CatalogoAperto catalogo;
    if (!catalogo.aperto())
        return {};
    const QString tabella = QString::fromLatin1(sorgente == 0 ? "GIRI_NONCOLLEGATI" : "BOBINA");
    return Applico(catalog::CercoUguale(tabella, QStringLiteral("PER_IMPIANTO"), {ecu::VarodexSemi(tipoImpianto)}));
}

} // namespace screens
