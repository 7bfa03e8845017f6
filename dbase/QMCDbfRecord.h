// Record buffers over a dBase table: typed field access by number or name,
// key search, and the field spec splitter used when tables are created.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "dbase/QMCDbfErrors.h"

class QMCDbfTable;
class QMCDbfMemo;
class QMCDbfField;

// Search options of QMCDbfRecord::Find.
enum : std::uint16_t {
    DBF_FIND_FIRST = 0,         // first match from the first record
    DBF_FIND_NEXT = 1,          // next match after the current record
    DBF_FIND_ALL = 2,           // every match
    DBF_FIND_COUNT = 4,         // only count the matches
    DBF_FIND_FLAG_10 = 0x10,    // kept with the record; no comparison reads it
    DBF_FIND_NO_CASE = 0x100,   // compare without regard to case
};

class QMCDbfRecord {
public:
    static constexpr int kMaxKeys = 16;
    // The most matches a search collects (beyond them it stops with 9629).
    static constexpr std::uint32_t kMaxMatches = 65535 / 4;

    // Binds a buffer of one record, filled with blanks, to the table.
    explicit QMCDbfRecord(QMCDbfTable* table);
    QMCDbfRecord(const QMCDbfRecord& other);
    QMCDbfRecord& operator=(const QMCDbfRecord& other);
    ~QMCDbfRecord();

    // Copies another record bound to a table of the same record length.
    std::uint16_t Copy(const QMCDbfRecord& other);

    // Reads the table's current record (table null: the record's own table).
    std::uint16_t Read(QMCDbfTable* table = nullptr);
    std::uint16_t Blank();
    // Searches this record's table for records whose key fields equal those
    // of key (key may be this record); the matches are loaded into this
    // record's buffer.
    std::uint16_t Find(const QMCDbfRecord& key, std::uint16_t options, std::uint32_t* count);

    // Field information (number 0-based).
    std::uint16_t GetFieldType(int field, char& type) const;
    std::uint16_t GetFieldData(int field, std::uint8_t*& data);
    std::uint16_t GetFieldNumber(const char* name, int& field) const;
    int GetWidth(int field) const;
    int GetDecimals(int field) const;

    // Typed access by field number.
    std::uint16_t PutString(int field, const char* text);
    std::uint16_t PutInt(int field, std::int32_t value);
    std::uint16_t PutValue(int field, std::int32_t value);
    std::uint16_t PutDouble(int field, double value);
    std::uint16_t PutMemo(int field);
    std::uint16_t GetString(int field, char* buffer, std::uint32_t size);
    std::uint16_t GetInt(int field, std::int32_t& value);
    std::uint16_t GetValue(int field, std::int32_t& value);
    // The field's memo, loaded from the memo file.
    std::uint16_t GetMemoHandle(int field, const QMCDbfMemo*& memo);
    // The field's text with trailing blanks removed (empty on error).
    std::string GetText(int field);

    // The same by field name (a name no field has gives 9574).
    std::uint16_t PutString(const char* name, const char* text);
    std::uint16_t PutInt(const char* name, std::int32_t value);
    std::uint16_t PutValue(const char* name, std::int32_t value);
    std::uint16_t PutDouble(const char* name, double value);
    std::uint16_t PutMemo(const char* name);
    std::uint16_t GetString(const char* name, char* buffer, std::uint32_t size);
    std::uint16_t GetInt(const char* name, std::int32_t& value);
    std::uint16_t GetValue(const char* name, std::int32_t& value);
    std::uint16_t GetMemoHandle(const char* name, const QMCDbfMemo*& memo);

    QMCDbfField Field(const char* name);
    QMCDbfField Field(int number);

    QMCDbfTable* GetTable() const { return m_Table; }
    std::uint32_t GetLength() const { return m_Length; }
    // The first record of the buffer (record length bytes).
    const std::uint8_t* GetBuffer() const { return m_Buffer.data(); }
    std::uint8_t* GetBuffer() { return m_Buffer.data(); }
    std::uint32_t GetCount() const { return m_Count; }
    std::uint32_t GetCapacity() const { return m_Capacity; }
    // Record i (0-based) of the buffer after a search that loaded several.
    const std::uint8_t* GetBufferRecord(std::uint32_t i) const;
    std::uint16_t GetError() const { return m_Error; }
    int GetKeyCount() const { return m_KeyCount; }
    int GetKeyField(int i) const { return i >= 0 && i < m_KeyCount ? m_Keys[i] : -1; }
    std::uint16_t GetSearchOptions() const { return m_SearchOptions; }

private:
    std::uint16_t Result(std::uint16_t code) {
        m_Error = code;
        return code;
    }
    // 0 when the record is bound to an open table of its length and field is
    // a field number of it.
    std::uint16_t Check(int field) const;
    std::uint16_t CheckTable() const;
    void MarkKey(int field);
    void BlankField(int field);
    std::uint16_t StoreNumber(int field, const char* text, std::size_t length);

    QMCDbfTable* m_Table = nullptr;
    std::uint32_t m_Length = 0;
    std::vector<std::uint8_t> m_Buffer;
    std::uint32_t m_Count = 0;
    std::uint32_t m_Capacity = 0;
    std::uint16_t m_Error = 0;
    int m_Keys[kMaxKeys] = {};
    int m_KeyCount = 0;
    std::uint16_t m_SearchOptions = 0;
};

// A field of a record, by number, with typed access.
class QMCDbfField {
public:
    QMCDbfField(QMCDbfRecord* record, int number, std::uint16_t code)
        : m_Record(record), m_Number(number), m_Error(code) {}

    int GetNumber() const { return m_Number; }
    std::uint16_t GetError() const { return m_Error; }

    std::uint16_t PutString(const char* text) { return Do(&QMCDbfRecord::PutString, text); }
    std::uint16_t PutInt(std::int32_t value) { return Do(&QMCDbfRecord::PutInt, value); }
    std::uint16_t PutValue(std::int32_t value) { return Do(&QMCDbfRecord::PutValue, value); }
    std::uint16_t PutDouble(double value) { return Do(&QMCDbfRecord::PutDouble, value); }
    std::uint16_t GetString(char* buffer, std::uint32_t size) {
        return m_Error ? m_Error : m_Record->GetString(m_Number, buffer, size);
    }
    std::uint16_t GetInt(std::int32_t& value) {
        value = 0;
        return m_Error ? m_Error : m_Record->GetInt(m_Number, value);
    }
    std::uint16_t GetValue(std::int32_t& value) {
        value = 0;
        return m_Error ? m_Error : m_Record->GetValue(m_Number, value);
    }
    std::uint16_t GetMemoHandle(const QMCDbfMemo*& memo) {
        memo = nullptr;
        return m_Error ? m_Error : m_Record->GetMemoHandle(m_Number, memo);
    }
    int GetWidth() const { return m_Error ? 0 : m_Record->GetWidth(m_Number); }
    int GetDecimals() const { return m_Error ? 0 : m_Record->GetDecimals(m_Number); }

private:
    template <typename T>
    std::uint16_t Do(std::uint16_t (QMCDbfRecord::*op)(int, T), T value) {
        return m_Error ? m_Error : (m_Record->*op)(m_Number, value);
    }

    QMCDbfRecord* m_Record;
    int m_Number;
    std::uint16_t m_Error;
};

// Splits a field spec ("NAME:C20|AGE:N3") into names and type strings;
// answers the number of items.
int QMCDbfSplitSpec(const char* spec, std::vector<std::string>& names,
                    std::vector<std::string>& types);
