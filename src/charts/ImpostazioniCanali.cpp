#include "charts/ImpostazioniCanali.h"

#include "charts/NumeroIni.h"

#include "ecu/Stato.h"
#include "ecu/live/DatiLive.h"
#include "shell/Conversioni.h"
#include "shell/File.h"
#include "shell/Testi.h"

#include <QFileInfo>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

namespace charts {

namespace {

using ecu::AsseCampioni;
using ecu::CanaleProva;

constexpr auto SezioneFlag = "CANALI_A0";
constexpr auto SezioneAsse = "CAMPIONI";
// More decimals than a 64-bit value carries are not written.
constexpr int MassimoDecimali = 15;

// The keys of one section of one file, read one at a time as the profile calls do.
class SezioneProfilo
{
public:
    SezioneProfilo(const platform::ProfileFile &file, QString nome) : file_(file), nome_(std::move(nome)) {}
    QString Leggo(const char *chiave, const QString &predefinito) const
    {
        return shell::LeggoProfilo(file_, nome_, QString::fromLatin1(chiave), predefinito);
    }
    QString Leggo(const char *chiave, const char *predefinito) const
    {
        return Leggo(chiave, QString::fromLatin1(predefinito));
    }

private:
    const platform::ProfileFile &file_;
    QString nome_;
};

// A 16-bit field: taken when the text is an integer from minimo to 32767.
void LeggoIntero16(std::int16_t &campo, const QString &testo, long long minimo = -32768)
{
    if (const auto v = Intero(testo, minimo, std::numeric_limits<std::int16_t>::max()))
        campo = std::int16_t(*v);
}

void LeggoByte(std::uint8_t &campo, const QString &testo)
{
    if (const auto v = Intero(testo, 0, 255))
        campo = std::uint8_t(*v);
}

void LeggoNumero(double &campo, const QString &testo)
{
    if (const auto v = Numero(testo))
        campo = *v;
}

// A one-flag: the number the text begins with equals 1.
bool FlagUno(const QString &testo)
{
    return shell::ConvertoTestoInNumero(testo) == 1.0;
}

// 1 to 8 hexadecimal digits, either case, no prefix, sign or suffix; 8 digits give the
// 32-bit pattern ("FFFFFFFF" is -1).
void LeggoEsadecimale(std::int32_t &campo, const QString &testo)
{
    if (testo.isEmpty() || testo.size() > 8)
        return;
    for (const QChar c : testo) {
        if (!(Cifra(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F')))
            return;
    }
    campo = std::int32_t(testo.toUInt(nullptr, 16));
}

// A range read from its keys keeps its upper end above the lower one: an end not above
// gets the lower end plus the span; a lower end so large that adding the span leaves it
// unchanged gives the presets back.
void TengoIntervallo(double &minimo, double &massimo, double ampiezza, double minimoPreset, double massimoPreset)
{
    if (!(massimo > minimo))
        massimo = minimo + ampiezza;
    if (!(massimo > minimo)) {
        minimo = minimoPreset;
        massimo = massimoPreset;
    }
}

void LeggoFlag(const platform::ProfileFile &file)
{
    const SezioneProfilo sezione(file, QString::fromLatin1(SezioneFlag));
    for (ecu::CanaleSelezionato &voce : ecu::stato().CanaliSelezionati) {
        const QByteArray c = QByteArray::number(voce.Canale);
        voce.Tipo = sezione.Leggo(("Vis" + c).constData(), QString::number(voce.Tipo)) == u"1" ? 1 : 0;
        voce.Flag = sezione.Leggo(("Mem" + c).constData(), QString::number(voce.Flag)) == u"1" ? 1 : 0;
    }
}

void LeggoAsse(const platform::ProfileFile &file)
{
    const SezioneProfilo sezione(file, QString::fromLatin1(SezioneAsse));
    AsseCampioni a;
    LeggoNumero(a.Minimo, sezione.Leggo("Minimo", "0"));
    LeggoNumero(a.Massimo, sezione.Leggo("Massimo", "300"));
    const AsseCampioni preset;
    TengoIntervallo(a.Minimo, a.Massimo, 300.0, preset.Minimo, preset.Massimo);
    LeggoIntero16(a.Percentuale, sezione.Leggo("Percentuale", "1"));
    a.Percentuale = std::max<std::int16_t>(a.Percentuale, 1);
    LeggoIntero16(a.Tacche, sezione.Leggo("Tacche", "6"), 1);
    LeggoIntero16(a.Tick, sezione.Leggo("Tick", "10"));
    LeggoIntero16(a.Decimali, sezione.Leggo("Decimali", "0"));
    a.Unita_Misura = sezione.Leggo("Unita_Misura", "");
    ecu::statoLive().AsseCampioniProva = a;
}

void LeggoCanale(const platform::ProfileFile &file, int n, CanaleProva &canale)
{
    const SezioneProfilo sezione(file, QStringLiteral("CANALE_") + QString::number(n));
    CanaleProva k;
    // A width of 1 to 4 bytes (3 is requested with the size code 00 and decoded over its 3
    // bytes); none below or above: they keep the preset.
    LeggoIntero16(k.Byte, sezione.Leggo("Byte", "1"), 1);
    if (k.Byte > 4)
        k.Byte = CanaleProva().Byte;
    if (FlagUno(sezione.Leggo("Checked", "0")))
        k.Checked = -1;
    if (const auto d = Numero(sezione.Leggo("Decimali", "0")); d && *d > 0)
        k.Formato = QStringLiteral("#0.") + QString(int(std::min(std::nearbyint(*d), double(MassimoDecimali))), u'0');
    if (Numero(sezione.Leggo("Graficabile", "0")) == 1.0)
        k.Graficabile = -1;
    k.Nome = sezione.Leggo("Nome", "");
    if (FlagUno(sezione.Leggo("Visualizzato", "0")))
        k.Visualizzato = 1;
    if (FlagUno(sezione.Leggo("Memorizzato", "0")))
        k.Memorizzato = 1;
    LeggoNumero(k.Minimo, sezione.Leggo("Minimo", "0"));
    LeggoNumero(k.Massimo, sezione.Leggo("Massimo", "1000"));
    const CanaleProva preset;
    TengoIntervallo(k.Minimo, k.Massimo, 1000.0, preset.Minimo, preset.Massimo);
    LeggoIntero16(k.Tacche, sezione.Leggo("Tacche", "10"), 1);
    LeggoIntero16(k.Tick, sezione.Leggo("Tick", "5"));
    LeggoIntero16(k.Percentuale, sezione.Leggo("Percentuale", "1"));
    k.Unita_Misura = sezione.Leggo("Unita_Misura", "");
    LeggoByte(k.TipoVis, sezione.Leggo("TipoVis", "0"));
    LeggoByte(k.Complemento, sezione.Leggo("Complemento", "0"));
    LeggoNumero(k.Offset, sezione.Leggo("Offset", "0"));
    LeggoNumero(k.Amplificazione, sezione.Leggo("Amplificazione", "1"));
    LeggoEsadecimale(k.Indirizzo, sezione.Leggo("Indirizzo", "0"));

    // The charts' own ranges stay.
    k.MinimoVisualizzato = canale.MinimoVisualizzato;
    k.MassimoVisualizzato = canale.MassimoVisualizzato;
    k.MinimoPrecedente = canale.MinimoPrecedente;
    k.MassimoPrecedente = canale.MassimoPrecedente;
    k.MinimoDati = canale.MinimoDati;
    k.MassimoDati = canale.MassimoDati;
    canale = k;
}

} // namespace

std::optional<RifiutoMessaggioProva> MotivoMessaggioProva()
{
    if (!ecu::statoLive().CanaliProva[0].Nome.trimmed().isEmpty())
        return std::nullopt;
    const QString file = shell::PercorsoProgramma(QString::fromLatin1(NomeFileMessaggioProva));
    const QFileInfo info(file);
    const bool leggibile = info.isFile() && info.isReadable();
    return RifiutoMessaggioProva{leggibile ? MessaggioProvaVuoto::SenzaCanali : MessaggioProvaVuoto::FileMancante, file};
}

void LeggoImpostazioniCanali()
{
    LeggoFlag(shell::FileImpostazioni());
    const platform::ProfileFile messaggio(shell::PercorsoProgramma(QString::fromLatin1(NomeFileMessaggioProva)));
    LeggoAsse(messaggio);
    auto &canali = ecu::statoLive().CanaliProva;
    for (int n = 0; n < ecu::NumeroSlotLive; ++n)
        LeggoCanale(messaggio, n, canali[std::size_t(n)]);
}

} // namespace charts
