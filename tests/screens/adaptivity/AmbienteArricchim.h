#pragma once
// Surroundings of the self-adaptivity model's tests: those of the sensor screens (a program
// folder with the working files and the English texts, the write queue on a stand-in of the
// link, the message box answered by the test), the model's state reset, its confirmation arm
// registered, and a stub view holding the three grids, the tabs, the boxes and the undo
// button, in front as the online screen with the link up.
#include "screens/sensors/AmbienteSensori.h"

#include "kline/StatoLink.h"
#include "screens/CodaScritture.h"
#include "screens/adaptivity/Arricchimento.h"
#include "screens/adaptivity/ScrittureArricchim.h"
#include "screens/adaptivity/VistaArricchim.h"
#include "shell/MsgBox1.h"
#include "shell/Stato.h"

#include <QFile>

#include <map>
#include <string>
#include <vector>

namespace provaarricchim {

using screens::CasellaArricchim;
using screens::MappaArricchim;

// The map checksum as the programming screens check it, written out plainly: lines 2 to 592
// but 17 to 22 added, the state codes four to a word, each word added, modulo 65536.
inline int ChecksumSemplice(const QString &percorso)
{
    QFile f(percorso);
    f.open(QIODevice::ReadOnly);
    const QByteArray testo = f.readAll();
    long somma = 0;
    long parola = 0;
    for (int riga = 2; riga <= 848; ++riga) {
        const long v = testo.mid((riga - 1) * 8, 6).toLong();
        if (riga >= 17 && riga <= 22)
            continue;
        if (riga < 593) {
            somma += v;
        } else {
            parola = parola * 16 + v;
            if ((riga - 592) % 4 == 0) {
                somma += parola;
                parola = 0;
            }
        }
    }
    return int(somma % 65536);
}

class VistaFinta final : public screens::VistaArricchim
{
public:
    std::array<std::array<std::array<QString, 16>, 16>, 3> testo{};
    std::array<std::array<std::array<std::uint32_t, 16>, 16>, 3> colore{};
    std::array<screens::SelezioneGriglia, 3> selezione{};
    std::array<bool, 3> grigliaAbilitata{true, true, true};
    std::array<bool, 3> schedaAbilitata{true, true, true};
    std::array<bool, 3> schedaVisibile{true, true, true};
    int scheda = screens::SchedaStato;
    bool schedeAbilitate = true;
    std::map<CasellaArricchim, bool> spuntata{{CasellaArricchim::AbilTab, false}, {CasellaArricchim::AbilMB, false}};
    std::map<CasellaArricchim, bool> abilitata{{CasellaArricchim::AbilTab, true}, {CasellaArricchim::AbilMB, true}};
    bool annullaUltima = false;
    QString tooltip;
    QString nome = QStringLiteral("Arricchim");
    std::vector<std::string> eventi;
    int clessidre = 0, beep = 0;

    QString TestoCella(MappaArricchim g, int r, int c) const override { return testo[I(g)][std::size_t(r)][std::size_t(c)]; }
    void ImpostoTestoCella(MappaArricchim g, int r, int c, const QString &t) override
    {
        testo[I(g)][std::size_t(r)][std::size_t(c)] = t;
    }
    void ColoroCella(MappaArricchim g, int r, int c, std::uint32_t col) override
    {
        colore[I(g)][std::size_t(r)][std::size_t(c)] = col;
    }
    screens::SelezioneGriglia Selezione(MappaArricchim g) const override { return selezione[I(g)]; }
    void ImpostoSelezione(MappaArricchim g, const screens::SelezioneGriglia &s) override { selezione[I(g)] = s; }
    void AbilitoGriglia(MappaArricchim g, bool a) override { grigliaAbilitata[I(g)] = a; }
    bool SchedaAbilitata(int s) const override { return schedaAbilitata[std::size_t(s)]; }
    void AbilitoScheda(int s, bool a) override { schedaAbilitata[std::size_t(s)] = a; }
    bool SchedaVisibile(int s) const override { return schedaVisibile[std::size_t(s)]; }
    void MostroScheda(int s, bool v) override { schedaVisibile[std::size_t(s)] = v; }
    int SchedaCorrente() const override { return scheda; }
    void ImpostoSchedaCorrente(int s) override { scheda = s; }
    void AbilitoSchede(bool a) override { schedeAbilitate = a; }
    bool Spuntata(CasellaArricchim c) const override { return spuntata.at(c); }
    void Spunto(CasellaArricchim c, bool s) override
    {
        spuntata[c] = s;
        // A box set while enabled would run its click handler.
        if (abilitata[c])
            eventi.push_back("ClickDaCodice");
    }
    bool CasellaAbilitata(CasellaArricchim c) const override { return abilitata.at(c); }
    void AbilitoCasella(CasellaArricchim c, bool a) override { abilitata[c] = a; }
    void AbilitoAnnullaUltima(bool a) override { annullaUltima = a; }
    void ImpostoTooltipStatoMappa(const QString &t) override { tooltip = t; }
    QString NomeVideata() const override { return nome; }
    void Clessidra() override { ++clessidre; }
    void PuntatoreNormale() override {}
    void Beep() override { ++beep; }
    void Abilito() override { eventi.push_back("Abilito"); }
    void Chiudo(bool guidata) override { eventi.push_back(guidata ? "ChiudoGuidata" : "ChiudoMenu"); }

    // The installer clicks a box: its value changes, then its click handler runs.
    void Clicco(CasellaArricchim c, bool s)
    {
        spuntata[c] = s;
        c == CasellaArricchim::AbilTab ? screens::ClickAbilTab(*this) : screens::ClickAbilMB(*this);
    }
    bool Ha(const std::string &e) const { return std::find(eventi.begin(), eventi.end(), e) != eventi.end(); }

private:
    static std::size_t I(MappaArricchim g) { return std::size_t(g); }
};

class AmbienteArricchim : public provasensori::AmbienteSensori
{
protected:
    void SetUp() override
    {
        AmbienteSensori::SetUp();
        Edizione(QStringLiteral("93 KPW"));
        Rispondo(shell::Risposta::OK);
        screens::statoArricchim().reset();
        screens::RegistroBracciArricchim();
        ecu::ImpostoVideataInFronte(&vista);
        shell::stato().VideataAttiva = shell::CodiceVideata::Arricchim;
        kline::stato().Collegato = true;
        p.SegnaleGiri.Valore = 1;
        p.AbilSensori.Valore = 1;
    }
    void TearDown() override
    {
        screens::statoArricchim().reset();
        AmbienteSensori::TearDown();
    }

    // The payloads the queue now holds up to its end mark, with their codes.
    struct Voce
    {
        QByteArray payload;
        int codice;
    };
    std::vector<Voce> Coda() const
    {
        std::vector<Voce> voci;
        const kline::ListaRichieste &c = screens::codaMessaggi();
        for (std::size_t i = 0; i < c.CodiceLista.size() && c.CodiceLista[i] != -1; ++i)
            voci.push_back({c.MessaggioLista[i], c.CodiceLista[i]});
        return voci;
    }
    // Every map filled from words as the start reads fill them, and shown on the grids.
    void LeggoMappe(const std::function<std::uint16_t(int m, int r, int c)> &parola)
    {
        for (int m = 0; m < 3; ++m)
            for (int r = 0; r < 16; ++r) {
                std::array<std::uint16_t, 16> riga{};
                for (int c = 0; c < 16; ++c) {
                    riga[std::size_t(c)] = parola(m, r, c);
                    screens::MostroCella(vista, MappaArricchim(m), r, c, riga[std::size_t(c)]);
                }
                screens::MemorizzoRigaLetta(MappaArricchim(m), r, riga);
            }
    }
    void Abilitazioni(bool tabella, bool autoadattativita)
    {
        for (std::size_t i = 0; i < 2; ++i) {
            auto &f = p.AbilArricchimento[i];
            f.Valore = f.ValoreSalvato = f.ValorePrecedente = f.ValoreFile = (i == 0 ? tabella : autoadattativita) ? 1 : 0;
        }
        vista.spuntata[CasellaArricchim::AbilTab] = tabella;
        vista.spuntata[CasellaArricchim::AbilMB] = autoadattativita;
        vista.abilitata[CasellaArricchim::AbilMB] = tabella;
        screens::statoArricchim().AbilitazioneEcu = screens::ByteAbilitazione(tabella, autoadattativita);
    }
    QString Mappe() const { return cartella.file(QStringLiteral("MAPPA.TMP")); }
    // A line of "MAPPA.TMP" as a whole file holds it: line 1 follows the records.
    void Riga(int n, double valore) const
    {
        provaimpianto::ScrivoRecord(Mappe(), n, valore);
        ecu::AggiornoChecksumMappa(Mappe());
    }
    QByteArray Riga(int n) const { return provaimpianto::LeggoRecord(Mappe(), n); }
    static QByteArray Hex(const char *t) { return QByteArray::fromHex(t); }

    VistaFinta vista;
    screens::StatoArricchim &s = screens::statoArricchim();
};

} // namespace provaarricchim
