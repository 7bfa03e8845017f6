// National collation: a text is folded into a comparison key by its
// language's program of steps (remove punctuation, lower-case, map accented
// letters to their base letters, expand ligatures), and two keys are compared
// character by character through the working sort weights (QMCLanguage.h).
// German has a folder of its own with two passes.
#pragma once

#include <cstdint>
#include <string>

#include "core/QMCString.h"

class QMCAccentFolder : public QMCString {
public:
    QMCAccentFolder(const char* text = nullptr);
    QMCAccentFolder(const QMCBaseString& text);
    QMCAccentFolder(const QMCAccentFolder& other);
    ~QMCAccentFolder() override;

    // A new text: stored, and the working copy made afresh.
    QMCAccentFolder& operator=(const char* text);
    QMCAccentFolder& operator=(const QMCBaseString& text);
    // Another folder: takes its working copy (the text stays).
    QMCAccentFolder& operator=(const QMCAccentFolder& other);

    // Wraps the text in a temporary folder (its working copy the plain text)
    // and answers ComparePrimary; the limit caps the number of characters
    // compared (0: no cap).
    virtual std::int32_t CompareWith(const char* text, std::int32_t limit);
    // ComparePrimary while the collation mode is 0, else CompareSecondary.
    virtual std::int32_t Compare(QMCAccentFolder& other, std::int32_t limit);
    // Resets the working copy and runs the language's program of steps.
    virtual void SetLanguage(std::uint16_t languageId);
    // Compares the two working copies by sort weight; the 1-based position
    // of the first difference with the sign of the order, 0 when equal.
    virtual std::int32_t CompareKeys(QMCAccentFolder& other, std::int32_t limit);
    virtual std::int32_t ComparePrimary(QMCAccentFolder& other, std::int32_t limit);
    virtual std::int32_t CompareSecondary(QMCAccentFolder& other, std::int32_t limit);

    // Steps on the working copy.
    void Reset();
    // Replaces every first byte of each pair by its second; a zero byte ends
    // the table. Null means the default (code page 1252) table.
    void MapPairs(const std::uint8_t* table = nullptr);
    void RemoveChars(const char* set);
    void Expand(char c, const char* text);
    void ReplaceText(char c, const char* text);
    void CollapseBlanks();
    void ToLower();
    void ToUpper();
    void ToLowerTurkish();
    void ToUpperTurkish();
    QMCFlag ContainsAny(const char* set) const;
    // The working copy (the comparison key).
    const char* GetKey() const { return m_Work.c_str(); }

protected:
    std::string m_Work;
};

class QMCGermanFolder : public QMCAccentFolder {
public:
    using QMCAccentFolder::QMCAccentFolder;
    ~QMCGermanFolder() override;

    std::int32_t CompareKeys(QMCAccentFolder& other, std::int32_t limit) override;
    std::int32_t ComparePrimary(QMCAccentFolder& other, std::int32_t limit) override;
    std::int32_t CompareSecondary(QMCAccentFolder& other, std::int32_t limit) override;

    // The three German keys.
    void MakeKeyA();
    void MakeKeyB();
    void MakeKeyD();
};

// The collation mode: 0 (the start value) compares primary keys, any other
// value secondary keys.
void SetCollationMode(std::int32_t mode);
std::int32_t GetCollationMode();

// Compares two texts by the current language's collation, at most `limit`
// characters; CompareText has no limit. Null counts as an empty text.
std::int32_t CompareTextN(const char* a, const char* b, std::int32_t limit);
std::int32_t CompareText(const char* a, const char* b);
