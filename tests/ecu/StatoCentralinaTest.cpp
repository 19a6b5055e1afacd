/*
 * Feeds the ECU status answer 0x61 0xA7 to the parameter interpreter and checks what reaches the
 * stored words, the request state and the screen, then checks the decision functions that read
 * those words. The interpreter tests share ecu::stato(), richieste and videata, so each pass puts
 * them back to a known state before the call. The decision tests need no fixture: words and
 * conditions go in as arguments and the outcome comes back as a value.
 */
#include "Ambiente.h"

#include "ecu/StatoCentralina.h"

namespace {

class StatoCentralina : public ecutest::AmbienteEcu
{
};

TEST_F(StatoCentralina, StatusAnswer_StoresSixWordsWhateverTheCode)
{
    for (int codice : {-1, 250, 848}) {
        // No data byte can give -7, because bytes are read unsigned, so a word still at -7 after
        // the call was not written.
        ecu::stato().DatiTempoReale[0].Stato.fill(-7);
        richieste.codice = codice;
        // Starts as if a request were still awaiting its answer, so that possoInviare found true
        // below can only come from the interpreter.
        richieste.possoInviare = false;
        videata.eventi.clear();
        // Each byte after the two leading ones becomes one word of its own, without sign: 0xFF is
        // stored as 255 and 0x80 as 128.
        ecu::InterpretoLetturaParametri(Byte({0x61, 0xA7, 1, 2, 0xFF, 0, 5, 0x80}));
        const auto &s = ecu::stato().DatiTempoReale[0].Stato;
        EXPECT_EQ(std::vector<int>(s.begin(), s.begin() + 6), (std::vector<int>{1, 2, 255, 0, 5, 128}));
        for (std::size_t i = 6; i < s.size(); ++i)
            EXPECT_EQ(s[i], -7);
        EXPECT_EQ(ecu::stato().DatiTempoReale[1].Stato[0], 0);
        EXPECT_EQ(richieste.codice, codice);
        EXPECT_TRUE(richieste.possoInviare);
        EXPECT_FALSE(richieste.timeOutAttivo);
        // The answer frees the link without pausing and without sending a request itself.
        EXPECT_EQ(orologio.pauseCount(), 0);
        EXPECT_EQ(richieste.invii, 0);
        EXPECT_EQ(videata.eventi, (std::vector<std::string>{"StatoCentralina"}));
        EXPECT_EQ(videata.stato, s);
    }
    // This counter is not cleared inside the loop, so three answers must have raised it to 3, one
    // step each.
    EXPECT_EQ(richieste.collegatoMostrato, 3);
}

TEST_F(StatoCentralina, ShortStatusAnswer_ReadsTheMissingBytesAsZero)
{
    // Missing bytes must overwrite the old words with 0, not leave them: with five data bytes only
    // word 5 is zeroed, with none all six are.
    const struct { std::vector<int> byte; std::vector<int> parole; } casi[] = {
        {{0x61, 0xA7, 1, 2, 3, 4, 5}, {1, 2, 3, 4, 5, 0}},
        {{0x61, 0xA7, 2}, {2, 0, 0, 0, 0, 0}},
        {{0x61, 0xA7}, {0, 0, 0, 0, 0, 0}},
    };
    for (const auto &c : casi) {
        ecu::stato().DatiTempoReale[0].Stato.fill(-7);
        richieste.codice = 250;
        richieste.possoInviare = false;
        videata.eventi.clear();
        QByteArray payload;
        for (int b : c.byte)
            payload += char(b);
        ecu::InterpretoLetturaParametri(payload);
        const auto &s = ecu::stato().DatiTempoReale[0].Stato;
        EXPECT_EQ(std::vector<int>(s.begin(), s.begin() + 6), c.parole) << c.byte.size();
        EXPECT_EQ(s[6], -7);
        EXPECT_EQ(richieste.codice, 250);
        EXPECT_TRUE(richieste.possoInviare);
        EXPECT_FALSE(richieste.timeOutAttivo);
        EXPECT_EQ(videata.eventi, (std::vector<std::string>{"StatoCentralina"}));
    }
}

// Sets only the three words the decisions below look at; the value initialisation keeps the others
// at 0.
ecu::ParoleStato Parole(int p0, int p1, int p5)
{
    ecu::ParoleStato s{};
    s[0] = std::int16_t(p0);
    s[1] = std::int16_t(p1);
    s[5] = std::int16_t(p5);
    return s;
}

TEST(DecisioniStato, CylinderShapesFollowBitsOfWordFive)
{
    // 5 is binary 101, so bits 0 and 2 light shapes 0 and 2. Shapes 1 and 3 are within the four
    // cylinders and get false, while those from 4 on get no value at all, which is a different
    // outcome from false.
    const auto colori = ecu::ColoriCilindri(Parole(0, 0, 5), 4);
    EXPECT_EQ(colori[0], true);
    EXPECT_EQ(colori[1], false);
    EXPECT_EQ(colori[2], true);
    EXPECT_EQ(colori[3], false);
    for (std::size_t i = 4; i < 8; ++i)
        EXPECT_FALSE(colori[i].has_value());
    EXPECT_EQ(ecu::ColoriCilindri(Parole(0, 0, 0x80), 12)[7], true);   // held to the 8 shapes
    // A negative count leaves even shape 0 without a value, although its bit is set.
    EXPECT_FALSE(ecu::ColoriCilindri(Parole(0, 0, 1), -1)[0].has_value());
}

struct CasoModello
{
    bool modello93;
    int parola0;
    int parola1;
    bool salvataggio;
    bool acquisizione;
};

TEST(DecisioniStato, SaveAndTankAcquisitionByModelAndWords)
{
    // On model 93 word 0 at 2 refuses the save and word 1 at 0 refuses the acquisition; the same
    // values on the other model refuse neither.
    const CasoModello casi[] = {
        {true, 0, 0, true, false},  {true, 1, 1, true, true},   {true, 2, 3, false, true},
        {false, 2, 0, true, true},  {false, 9, 2, true, true},
    };
    for (const CasoModello &c : casi) {
        const auto s = Parole(c.parola0, c.parola1, 0);
        EXPECT_EQ(ecu::SalvataggioConsentito(s, c.modello93), c.salvataggio) << c.parola0;
        EXPECT_EQ(ecu::AcquisizioneSerbatoioAbilitata(s, c.modello93), c.acquisizione) << c.parola1;
    }
}

TEST(DecisioniStato, ImageUploadRefusedOnModel93ByTheEngineStateWithBit0)
{
    struct Caso
    {
        bool modello93;
        int parola0, parola1;
        bool consentita;
    };
    // Refusal takes model 93, a word 0 other than 0 and bit 0 of word 1 together. Words 2 and 3
    // are refused because 3 has bit 0 set; 1 and 2 pass because 2 has it clear, and 0 and 1 pass
    // because word 0 is 0.
    const Caso casi[] = {
        {true, 0, 0, true},  {true, 0, 1, true},  {true, 1, 0, true}, {true, 1, 1, false},
        {true, 2, 3, false}, {true, 1, 2, true},  {false, 1, 1, true},
    };
    for (const Caso &c : casi)
        EXPECT_EQ(ecu::LetturaImmagineConsentita(Parole(c.parola0, c.parola1, 0), c.modello93), c.consentita)
            << c.modello93 << ' ' << c.parola0 << ' ' << c.parola1;
}

} // namespace

namespace {

struct CasoGiri
{
    const char *cosa;
    int parola0;
    int parola1;
    ecu::CondizioniGiri condizioni;
    // An effect without a value means the control is left as it stands, so it must not be confused
    // with false, which switches it off.
    ecu::EffettiGiri atteso;
};

TEST(DecisioniStato, RpmScreenControlsFollowEngineStateAndLock)
{
    ecu::CondizioniGiri scelta;
    scelta.opzioneSceltaGiri = true;
    ecu::CondizioniGiri guidataScelta = scelta;
    guidataScelta.guidata = true;
    ecu::CondizioniGiri kpwSorgente2 = scelta;
    kpwSorgente2.kpw = true;
    kpwSorgente2.sorgenteGiri = 2;
    kpwSorgente2.boxTaraturaAbilitato = true;
    // Built from the defaults and not copied from scelta, so opzioneSceltaGiri is not set here.
    ecu::CondizioniGiri senzaScelta;
    senzaScelta.sensoreGiriConfigurato = true;
    senzaScelta.segnaleGiri = true;

    // The first and third cases carry the same words, 0 and 0, and differ only in guidata, which
    // alone turns enabled settings into a lock.
    const CasoGiri casi[] = {
        {"engine stopped, not guided: settings enabled, calibration button off", 0, 0, scelta,
         {false, true, false, false, true}},
        {"ECU locked: lock text, settings off, calibration button on", 5, 1, scelta,
         {true, false, false, true, std::nullopt}},
        {"engine stopped during the guided installation: locked", 0, 0, guidataScelta,
         {true, false, false, false, std::nullopt}},
        {"engine running, guided: Avanzate left alone", 3, 0, guidataScelta,
         {false, true, false, true, std::nullopt}},
        {"KPW with source 2: diagnosis on; a calibration box on keeps Avanzate off", 3, 0, kpwSorgente2,
         {false, true, true, true, false}},
        {"no option selected: Avanzate off, text emptied by the configured sensor", 3, 0, senzaScelta,
         {false, std::nullopt, std::nullopt, true, false}},
    };
    for (const CasoGiri &c : casi) {
        ecu::ParoleStato s{};
        s[0] = std::int16_t(c.parola0);
        s[1] = std::int16_t(c.parola1);
        const ecu::EffettiGiri e = ecu::EffettiStatoGiri(s, c.condizioni);
        EXPECT_EQ(e.Avviso, c.atteso.Avviso) << c.cosa;
        EXPECT_EQ(e.ControlliImpostazione, c.atteso.ControlliImpostazione) << c.cosa;
        EXPECT_EQ(e.AbilDiagnosi, c.atteso.AbilDiagnosi) << c.cosa;
        EXPECT_EQ(e.TastoTarGiri, c.atteso.TastoTarGiri) << c.cosa;
        EXPECT_EQ(e.Avanzate, c.atteso.Avanzate) << c.cosa;
    }
}

} // namespace
