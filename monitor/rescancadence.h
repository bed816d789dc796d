#pragma once

// How often a scan cycle reads every log whole although a rescan could resume: on the first
// pass after each Start and then on every tenth pass, so a rewrite in place that the
// fingerprints cannot see is corrected within ten passes.
class RescanCadence
{
public:
    static constexpr unsigned WholeEvery = 10;

    // Start pressed: the next pass reads whole.
    void start() { m_pass = 0; }
    // Called as each pass begins; true when that pass reads every log whole.
    bool beginPass()
    {
        const bool whole = m_pass % WholeEvery == 0;
        m_pass = (m_pass + 1) % WholeEvery;
        return whole;
    }

private:
    unsigned m_pass = 0;
};
