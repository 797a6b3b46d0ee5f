/*
 * Lets plain functions serve as a walk's story and output.
 */
#include "filling/StoryWalk.h"

template class TStoryWalk<TFunctionText>;

TFunctionText::TFunctionText(int lineCount, TLineAt lineAt, TLineOut lineOut)
    : m_lineCount(lineCount), m_lineAt(std::move(lineAt)), m_lineOut(std::move(lineOut)) {}

ShortString TFunctionText::LineAt(int index) const {
    // A walk starting on a story of no lines still asks for index 0.
    if (index < 0 || index >= m_lineCount) return {};
    return m_lineAt(index);
}

void TFunctionText::HandOn(std::string_view line) {
    if (m_lineOut) m_lineOut(line);
}
