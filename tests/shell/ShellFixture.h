#pragma once
// A clean shell for each test: state and edition reset, the program folder a fresh temporary
// folder, no registered start-up steps, and the working folder put back afterwards.
#include "shell/Avvio.h"
#include "shell/Stato.h"
#include "support/TempFolder.h"

#include <QDir>
#include <QLocale>
#include <gtest/gtest.h>

class ShellTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        cartellaDiLavoro_ = QDir::currentPath();
        shell::stato().reset();
        shell::ImpostoEdizione(QString());
        shell::AzzeroRegistrazioni();
        shell::stato().PercorsoApp = programma.path();
    }

    void TearDown() override
    {
        shell::AzzeroRegistrazioni();
        shell::stato().reset();
        shell::ImpostoEdizione(QString());
        QLocale::setDefault(QLocale::c());
        QDir::setCurrent(cartellaDiLavoro_);
    }

    testsupport::TempFolder programma;

private:
    QString cartellaDiLavoro_;
};
