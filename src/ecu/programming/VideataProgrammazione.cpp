#include "ecu/programming/VideataProgrammazione.h"

#include <QDebug>

#include <map>

namespace ecu {

namespace {

// Without a screen the texts go to the log, so a run leaves a trace of what it showed.
class VideataAssente final : public VideataProgrammazione
{
public:
    void Segnalazione(const QString &testo) override { Registro(testo); }
    void Segnalazione1(const QString &testo) override { Registro(testo); }
    void SegnalazioneCar(const QString &testo) override { Registro(testo); }
    void AproGruppo(int gruppo) override { qInfo().noquote() << "programming: menu group" << gruppo; }

private:
    static void Registro(const QString &testo)
    {
        if (!testo.isEmpty())
            qInfo().noquote() << "programming:" << testo;
    }
};

VideataAssente assente;
// Holds plain pointers and owns none: a screen must be removed with nullptr before it is
// destroyed, or the next lookup returns a dangling reference.
std::map<SchermoProgrammazione, VideataProgrammazione *> videate;

} // namespace

std::optional<SchermoProgrammazione> SchermoDi(int codice)
{
    if (codice >= 100 && codice <= 199)
        return SchermoProgrammazione::TaraturaA;
    if (codice >= 600 && codice <= 699)
        return SchermoProgrammazione::SalvaORB;
    if (codice >= 800 && codice <= 899)
        return SchermoProgrammazione::InizioTunnel;
    // Wider than the other bands and closed at 1300 itself: 1150 and 1300 give ProgUPG, while 1301
    // and 900 give nothing.
    if (codice >= 1000 && codice <= 1300)
        return SchermoProgrammazione::ProgUPG;
    if (codice >= 1500 && codice <= 1599)
        return SchermoProgrammazione::CancECU;
    return std::nullopt;
}

void VideataProgrammazione::Segnalazione(const QString &) {}
void VideataProgrammazione::Segnalazione1(const QString &) {}
void VideataProgrammazione::Fallimento(const QString &testo, const QString &)
{
    Segnalazione1(testo);
}
void VideataProgrammazione::MostroBarra(int) {}
void VideataProgrammazione::NascondoBarra() {}
void VideataProgrammazione::Abilito() {}
void VideataProgrammazione::Disabilito() {}
void VideataProgrammazione::FuocoEsci() {}
void VideataProgrammazione::SegnalazioneCar(const QString &) {}
void VideataProgrammazione::NascondoProgrammaC() {}
void VideataProgrammazione::FuocoAnnullaCar() {}
QString VideataProgrammazione::LabMenu() const
{
    return QString();
}
void VideataProgrammazione::AproGruppo(int) {}
bool VideataProgrammazione::BackupIntegri()
{
    // False would stop the run, so a screen without backups to check has to answer true.
    return true;
}

void ImpostoVideataProgrammazione(SchermoProgrammazione schermo, VideataProgrammazione *videata)
{
    if (videata)
        videate[schermo] = videata;
    else
        videate.erase(schermo);
}

VideataProgrammazione &videataProgrammazione(SchermoProgrammazione schermo)
{
    const auto it = videate.find(schermo);
    return it == videate.end() ? assente : *it->second;
}

void MostroStato(SchermoProgrammazione schermo, const QString &testo)
{
    if (schermo == SchermoProgrammazione::InizioTunnel || schermo == SchermoProgrammazione::CancECU)
        videataProgrammazione(schermo).Segnalazione(testo);
    else
        videataProgrammazione(schermo).Segnalazione1(testo);
}

} // namespace ecu
