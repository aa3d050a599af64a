// Parses T-SQL scripts with a real T-SQL grammar (the ANTLR grammar of the
// antlr4ts-sql package) and refuses constructs that SQL Server 2008 lacks, the
// oldest version the scripts promise. Prints file:line:column: reason for
// each fault; exits 1 when there is any. Run through scripts/check-tsql.
'use strict';
const fs = require('fs');
// antlr4ts must be loaded before the generated grammar (circular imports otherwise).
const antlr = require('antlr4ts');
const { PredictionMode } = require('antlr4ts/atn');
const { TSqlLexer } = require('antlr4ts-sql/dist/src/grammar-output/tsql/TSqlLexer');
const { TSqlParser } = require('antlr4ts-sql/dist/src/grammar-output/tsql/TSqlParser');
const { CaseChangingStream } = require('antlr4ts-sql/dist/src/models/CaseChangingStream');

// Functions and statements newer than SQL Server 2008.
const newerFunctions = new Map([
  ['TRY_CONVERT', '2012'], ['TRY_CAST', '2012'], ['TRY_PARSE', '2012'], ['CHOOSE', '2012'], ['IIF', '2012'],
  ['FORMAT', '2012'], ['CONCAT', '2012'], ['DATEFROMPARTS', '2012'], ['EOMONTH', '2012'],
  ['STRING_SPLIT', '2016'], ['STRING_AGG', '2017'], ['CONCAT_WS', '2017'], ['TRIM', '2017'],
]);

function faultsOf(path) {
  const text = fs.readFileSync(path, 'utf8');
  const lines = text.split('\n');
  const faults = [];
  const add = (line, column, reason) =>
    faults.push(`${path}:${line}:${column + 1}: ${reason}\n    ${(lines[line - 1] || '').trim()}`);
  // The grammar's messages list every token it would have taken: the first words say enough.
  const listener = {
    syntaxError: (recognizer, symbol, line, column, message) =>
      add(line, column, message.replace(/ expecting \{.*\}$/s, ' expecting something else here')),
  };

  const lexer = new TSqlLexer(new CaseChangingStream(new antlr.ANTLRInputStream(text), true));
  lexer.removeErrorListeners();
  lexer.addErrorListener(listener);
  const tokens = new antlr.CommonTokenStream(lexer);
  const parser = new TSqlParser(tokens);
  parser.removeErrorListeners();
  parser.addErrorListener(listener);
  // SLL prediction is several times faster and reports the same faults on these scripts.
  parser.interpreter.setPredictionMode(PredictionMode.SLL);
  parser.tsql_file();

  const words = tokens.getTokens().filter((t) => t.channel === 0 && t.type !== antlr.Token.EOF);
  // The case-changing stream hides the tokens' own text: take it from the script.
  const word = (i) => (i < words.length ? text.substring(words[i].startIndex, words[i].stopIndex + 1).toUpperCase() : '');
  for (let i = 0; i < words.length; ++i) {
    const t = words[i];
    const w = word(i);
    if (w === 'CREATE' && word(i + 1) === 'OR')
      add(t.line, t.charPositionInLine, 'CREATE OR ALTER needs SQL Server 2016 SP1: create a stub when missing, then ALTER');
    else if (w === 'THROW')
      add(t.line, t.charPositionInLine, 'THROW needs SQL Server 2012: use RAISERROR');
    else if (w === 'DROP' && word(i + 2) === 'IF')
      add(t.line, t.charPositionInLine, 'DROP ... IF EXISTS needs SQL Server 2016');
    else if (newerFunctions.has(w) && word(i + 1) === '(')
      add(t.line, t.charPositionInLine, `${w} needs SQL Server ${newerFunctions.get(w)}`);
  }
  return faults;
}

let failed = 0;
for (const path of process.argv.slice(2)) {
  const faults = faultsOf(path);
  for (const fault of faults)
    console.log(fault);
  if (faults.length)
    ++failed;
  else
    console.log(`${path}: parsed as T-SQL, nothing newer than SQL Server 2008`);
}
process.exit(failed ? 1 : 0);
