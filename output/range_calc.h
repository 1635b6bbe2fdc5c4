// The two small interpreters of the output dialog: the record-range text
// ("1...", "3", "2-9", "1,4,7-12") and the arithmetic evaluator that turns a
// record's quantity cell into a number.
#pragma once

#include <functional>
#include <string>

#include "vcl/vcl.h"

// Reads a signed decimal number from 1-based `start`: at most one sign, and
// only first, at most one "."; `number` gets its text and `position` the
// first position after it. False when nothing, a lone sign or ".", or a
// sign followed by "." was read.
bool findnumber(const AnsiString& text, int start, AnsiString& number, int& position);

// The next token from `start`: 0 a number, 1 an operator of "()+-*/#", 2
// neither (then `position` is start + 1). `ok` is true for 0 and 1. Mode 0
// expects an operand, so a sign before digits belongs to the number; any
// other mode expects an operator first.
int Readsubstr(const AnsiString& text, int start, AnsiString& token, int& position, bool& ok, int mode);

// The relation of the operator on top of the stack to the incoming one:
// 0 push, 1 the pair cancels, 2 reduce, -1 malformed.
int precede(const AnsiString& top, const AnsiString& incoming);

// a op b in single precision for "+", "-", "*", "/" (IEEE: x/0 is infinite).
float Operate(float a, const AnsiString& op, float b);

// The value of an arithmetic expression with + - * / and parentheses.
// A well-formed expression gives its value with ok true; a token that is
// neither number nor operator gives -10000 (ok false, but true when it is
// the first token); unbalanced parentheses give -10000 with ok true; an
// operator without two operands gives 10000 with ok false. An expression
// that leaves no operand at all ("", "()") gives -10000 with ok false.
float ExpCalc(const AnsiString& expression, bool& ok);

// What a range text asks for, record by record. `step` is read before each
// advance of an open range; a step below 1 (or not a number) counts as 1.
// Records are marked only from 1 to rowcount - 1 (the browser's rows).
enum class RangeResult {
    ok,
    badsegment,  // a segment that is neither a number nor an open range
    badcount,  // a part with more than two segments, or an empty part
};
RangeResult markranges(const String& text, const std::function<String()>& step, int rowcount,
                       const std::function<void(int)>& mark);
