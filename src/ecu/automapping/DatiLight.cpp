/*
 * Decodes two kinds of live answer by walking their bytes with a moving cursor and turning each
 * field into a formatted text or a slot's value. The statements that take fields must stay in the
 * answer's byte order, since each one moves the cursor. The texts double as shared store: duty
 * cycles and progress figures read numbers back from texts written earlier in the same call, so
 * they work with the values as shown. The map from quantities to text slots, set by
 * PreparoDatiLight, has to be in place before either decoder runs.
 */
#include "ecu/automapping/DatiLight.h"

#include "ecu/Parametri.h"
#include "ecu/Stato.h"
#include "ecu/automapping/LineaLight.h"
#include "ecu/live/DatiLive.h"
#include "ecu/live/DecodificoCanali.h"
#include "ecu/live/TestiLive.h"
#include "shell/Conversioni.h"

#include <algorithm>
#include <optional>
#include <stdexcept>

namespace ecu {

namespace {

namespace G = GrandezzaLight;

// The answer's fields one after the other from position 3.
class Campi
{
public:
    explicit Campi(const Risposta &risposta) : risposta_(risposta) {}

    // The next field of numByte bytes, when the answer carries it whole; the position moves on
    // by avanzo bytes (the field's own width unless told).
    std::optional<double> Prossimo(int numByte, int avanzo = -1)
    {
        std::optional<double> valore;
        // Positions count from 1, so a 2-byte field at position 8 needs a length of at least 9.
        if (posizione_ + numByte - 1 <= risposta_.Lunghezza())
            valore = double(risposta_.SenzaSegno(posizione_, numByte));
        // The position moves on even when the field is missing, so a short answer does not shift
        // the fields after it.
        posizione_ += avanzo < 0 ? numByte : avanzo;
        return valore;
    }

private:
    // Only a reference is kept, so the answer must outlive this object.
    const Risposta &risposta_;
    int posizione_ = 3;
};

const CanaleCatalogo &VoceCatalogo(int canale)
{
    return statoLive().CatalogoCanali.at(std::size_t(canale));
}

QString FormatoCanale(int canale)
{
    const QString &f = VoceCatalogo(canale).Formato;
    return f.isEmpty() ? QStringLiteral("#0") : f;
}

int LarghezzaCanale(int canale)
{
    // A width of 0 or less counts as 2 bytes; a cursor that stood still would misread every field
    // that follows.
    const int n = VoceCatalogo(canale).NumByte;
    return n > 0 ? n : 2;
}

void Scrivo(int q, std::optional<double> valore, const QString &formato)
{
    TestoLight(q) = valore ? TestoADestra(FormattoNumero(*valore, formato)) : TestoMancante();
}

void Scrivo(int q, std::optional<double> valore, const char *formato)
{
    Scrivo(q, valore, QString::fromLatin1(formato));
}

// A copy or threshold into its slot's Valore, when the answer carries it.
void Copio(int slot, std::optional<double> valore)
{
    if (valore)
        ParametroLight(slot).Valore = *valore;
}

std::optional<double> Temperatura(std::optional<double> grezzo)
{
    if (!grezzo)
        return std::nullopt;
    return shell::ConvertoGrezzoInTemperatura(*grezzo);
}

std::optional<double> ConSegno(std::optional<double> valore)
{
    if (!valore)
        return std::nullopt;
    return shell::ConvertoConSegno16(*valore);
}

// parte / intero x 100 held within 0..100; 0 for a whole of 0.
double Progresso(double parte, double intero)
{
    if (intero == 0.0)
        return 0.0;
    // 30 of 120 gives 25, and 150 of 120 is held at 100.
    return std::clamp(parte / intero * 100.0, 0.0, 100.0);
}

// The duty cycle of the injection time of quantity tempo at the engine speed of quantity 1.
std::optional<double> Duty(int tempo)
{
    // Both numbers are read back from their texts, so engine speed and injection time must be
    // written before this is called; if either shows no number there is no duty cycle.
    const std::optional<double> giri = NumeroLight(G::Giri);
    const std::optional<double> ticks = NumeroLight(tempo);
    if (!giri || !ticks)
        return std::nullopt;
    return CalcoloPortataGrezza(ParametroLight(SlotLight::TipoImpianto).Valore, shell::ConvertoTickInMs(*ticks), *giri);
}

struct SensoreLight
{
    int grandezza;
    int canale;
    int bit;        // of byte 163
};

// The order is that of the fields in the answer: the decoder takes one field per entry, so a
// reordered table would give bytes to the wrong sensor.
constexpr SensoreLight Sensori[] = {
    {G::Lambda1, Canale::Lambda1, 4},
    {G::Lambda2, Canale::Lambda2, 5},
    {G::PressioneBenzina, Canale::PRESSBENZINA, 3},
};

int NumByteSlot(int slot)
{
    const int n = ParametroLight(slot).NumByte;
    return n > 0 ? n : 2;
}

} // namespace

void PreparoDatiLight()
{
    auto &slot = statoLive().SlotDatiLive;
    for (int q = 0; q < G::Numero; ++q)
        slot[std::size_t(q)] = std::uint8_t(q);
    // This goes through the slot map, so the loop above has to run first.
    TestoLight(G::StatoCommutatore, 1) = QStringLiteral("-1");
}

QString &TestoLight(int q, int campione)
{
    const int slot = statoLive().SlotDatiLive.at(std::size_t(q));
    // Dato is indexed with plain brackets below, so the slot's upper bound is tested here.
    if (slot >= NumeroSlotLive)
        throw std::out_of_range("live text slot beyond the record");
    return stato().DatiTempoReale.at(std::size_t(campione)).Dato[std::size_t(slot)];
}

std::optional<double> NumeroLight(int q, int campione)
{
    const QString &t = TestoLight(q, campione);
    // Tested before converting, so that a text without a number is told apart from a shown 0.
    if (!TestoNumerico(t))
        return std::nullopt;
    return shell::ConvertoTestoInNumero(t);
}

void DecodificoDatiLightA8(const Risposta &risposta)
{
    Campi c(risposta);
    Copio(SlotLight::TipoImpianto, c.Prossimo(1));
    // Kept as a local besides the slot, which may still hold an earlier answer's value: whether a
    // sensor is fitted is judged by this answer alone.
    const std::optional<double> sensori = c.Prossimo(1);
    Copio(SlotLight::AbilSensori, sensori);
    Copio(SlotLight::ConfigSensori, c.Prossimo(1));
    Scrivo(G::StatoCarburante, c.Prossimo(1), FormatoCanale(Canale::STATOAUTOMAPPA));
    Scrivo(G::Giri, c.Prossimo(2), FormatoCanale(Canale::GIRI));
    Scrivo(G::MAP, c.Prossimo(2), FormatoCanale(Canale::MAP));
    Scrivo(G::TempoBenzina, c.Prossimo(2), "#0");
    Scrivo(G::TempoGas, c.Prossimo(2), "#0");
    for (const SensoreLight &s : Sensori) {
        // The field is taken before the sensor is judged, which keeps the cursor in step with the
        // bytes.
        const std::optional<double> valore = ConSegno(c.Prossimo(LarghezzaCanale(s.canale)));
        // The shift binds tighter than the and. With 0x18, bits 3 and 4 are set, so lambda 1 and
        // the petrol pressure show their values and lambda 2 does not.
        const bool montato = sensori && (int(*sensori) >> s.bit & 1);
        Scrivo(s.grandezza, montato ? valore : std::nullopt, FormatoCanale(s.canale));
    }
    Scrivo(G::UltimaParola, c.Prossimo(2), "#0");
    Scrivo(G::DutyBenzina, Duty(G::TempoBenzina), FormatoCanale(Canale::DCINJB));
    Scrivo(G::DutyGas, Duty(G::TempoGas), FormatoCanale(Canale::DCINJG));
}

void DecodificoDatiLightA9(const Risposta &risposta)
{
    Campi c(risposta);
    Scrivo(G::StatoCarburante, c.Prossimo(1), "#0");
    Scrivo(G::PosizioneCommutatore, c.Prossimo(1), "#0");
    Scrivo(G::StatoCommutatore, c.Prossimo(1), "#0");
    const QString formatoAcqua = FormatoCanale(Canale::TEMPERATURAH2O);
    Scrivo(G::TemperaturaAcqua, Temperatura(c.Prossimo(2)), formatoAcqua);

    // Each progress needs its reading and its threshold from this answer.
    const std::optional<double> sogliaTemperatura = Temperatura(c.Prossimo(2, NumByteSlot(SlotLight::PrimaSoglia)));
    Copio(SlotLight::PrimaSoglia, sogliaTemperatura);
    const std::optional<double> acqua = NumeroLight(G::TemperaturaAcqua);
    // Both temperatures are raised by 40, so progress counts from -40 degrees: coolant at 20 with
    // a threshold of 40 gives 60 / 80, that is 75.
    Scrivo(G::ProgressoTemperatura,
           acqua && sogliaTemperatura ? std::optional(Progresso(*acqua + 40.0, *sogliaTemperatura + 40.0)) : std::nullopt,
           formatoAcqua);

    Scrivo(G::TempoAvviamento, c.Prossimo(2), "#0");
    const std::optional<double> ritardo = c.Prossimo(2, NumByteSlot(SlotLight::PrimaSoglia + 1));
    Copio(SlotLight::PrimaSoglia + 1, ritardo);
    const std::optional<double> tempo = NumeroLight(G::TempoAvviamento);
    // The delay is the one just read, not the slot's, which may be older. A time of 15 with a
    // delay of 60 gives 25.
    Scrivo(G::ProgressoTempo, tempo && ritardo ? std::optional(Progresso(*tempo, *ritardo)) : std::nullopt, "#0");

    Scrivo(G::DeltaP, ConSegno(c.Prossimo(2)), "#0");
    // Stored as received, unlike the two temperature thresholds, which are converted to degrees
    // first.
    Copio(SlotLight::PrimaSoglia + 2, c.Prossimo(2, NumByteSlot(SlotLight::PrimaSoglia + 2)));
    Scrivo(G::TemperaturaGas, Temperatura(c.Prossimo(2)), FormatoCanale(Canale::TEMPGAS));
    Copio(SlotLight::PrimaSoglia + 3, Temperatura(c.Prossimo(2, NumByteSlot(SlotLight::PrimaSoglia + 3))));
}

} // namespace ecu
