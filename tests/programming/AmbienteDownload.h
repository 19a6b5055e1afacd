#pragma once
// Surroundings of the download handlers: the link up on a fake port with the handlers
// registered with its dispatcher, the program folder with the real English texts, a screen
// for each programming run that records what the handlers do to it, and the files of the runs.
#include "Ambiente.h"
#include "EventiAttesi.h"
#include "Supporto.h"

#include "ecu/programming/StatoProgrammazione.h"
#include "ecu/programming/VideataProgrammazione.h"
#include "platform/SerialPort.h"

#include <QList>
#include <QStringList>

#include <gtest/gtest.h>

#include <array>
#include <functional>

namespace provadownload {

class VideataRegistrata final : public ecu::VideataProgrammazione
{
public:
    QStringList eventi;
    void Segnalazione(const QString &testo) override { eventi << "Segnalazione " + testo; }
    void Segnalazione1(const QString &testo) override { eventi << "Segnalazione1 " + testo; }
    void MostroBarra(int percentuale) override
    {
        eventi << QStringLiteral("Barra %1").arg(percentuale);
        if (alMostroBarra)
            alMostroBarra();
    }
    void NascondoBarra() override { eventi << QStringLiteral("BarraNascosta"); }
    void Abilito() override { eventi << QStringLiteral("Abilito"); }
    void Disabilito() override { eventi << QStringLiteral("Disabilito"); }
    void FuocoEsci() override { eventi << QStringLiteral("FuocoEsci"); }
    void SegnalazioneCar(const QString &testo) override { eventi << "SegnalazioneCar " + testo; }
    void NascondoProgrammaC() override { eventi << QStringLiteral("NascondoProgrammaC"); }
    void FuocoAnnullaCar() override { eventi << QStringLiteral("FuocoAnnullaCar"); }
    QString LabMenu() const override { return labMenu; }
    void AproGruppo(int gruppo) override { eventi << QStringLiteral("Gruppo %1").arg(gruppo); }
    // As the update's screen: the backups of the ECU's working folder checked whole, each kept
    // as the check read it.
    bool BackupIntegri() override;
    std::function<void()> dopoBackupIntegri;   // what the disk does right after that check
    QString labMenu;
    std::function<void()> alMostroBarra;   // what the bar's display costs, on the fake clock
};

// The program's English language file in the test's program folder.
void CopioTestiInglesi(provalink::Ambiente &ambiente);

// The language text as the screens get it, with the image extension in place of "Fxx".
QString Testo(const char *sezione, const char *chiave);
QString TestoF93(const char *chiave);

class AmbienteDownload : public testing::Test
{
protected:
    // The time-out the run's RequestDownload left; the handlers keep it except where they
    // set 5000 ms.
    static constexpr int TimeOutIniziale = 4321;

    AmbienteDownload();
    ~AmbienteDownload() override;

    // A request in flight under the code, its answer time-out running.
    void InVolo(int codice);
    // The answer as the dispatcher hands it over.
    void Rispondo(const QByteArray &risposta);
    // The payloads written since the last call.
    QList<QByteArray> Inviate();
    // From the answer 0x74 0xFF at the code: each TransferData answered with 0x76 until
    // something else is sent (or nothing, or massimo requests); every payload written.
    QList<QByteArray> Catena(int codice, int massimo = 100);

    // A file of the program folder with CR LF lines; its tool path.
    QString Scrivo(const QString &nome, const QStringList &righe);
    VideataRegistrata &Videata(ecu::SchermoProgrammazione schermo) { return videate[int(schermo)]; }

    provalink::Ambiente ambiente{QStringLiteral("93")};
    platform::FakeSerialPort porta;
    std::array<VideataRegistrata, 5> videate;
    int puntatoriRipristinati = 0;
    int abilitazioniLink = 0;

private:
    qsizetype scritte_ = 0;
    QList<QMetaObject::Connection> connessioni_;
};

// A file of a run as the run's check reads it, for the tests that start a run past its checks:
// the file at percorso read and checked as a download file of its kind (its lines, not the
// area), set as the run's file (the path where the run keeps one, and what the transfer sends:
// nothing when the check refuses it).
void FileDellaCorsa(ecu::FileDellaCorsa file, const QString &percorso);

} // namespace provadownload
