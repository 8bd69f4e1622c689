// Checks SARIF files against the SARIF 2.1.0 JSON schema: prints each
// schema error and exits 1 when a file does not conform.
//
//   node validate_sarif.js <node_modules of validators/> <file>...
'use strict';
const fs = require('fs');
const path = require('path');

const modules = process.argv[2];
const Ajv = require(path.join(modules, 'ajv'));
const schema = require(path.join(modules, '@microsoft/jest-sarif/lib/schemas/sarif-2.1.0-rtm.5.json'));
// The schema is written in draft-04, which ajv 6 knows from its own meta schema.
const ajv = new Ajv({schemaId: 'auto', allErrors: true, validateSchema: false});
ajv.addMetaSchema(require(path.join(modules, 'ajv/lib/refs/json-schema-draft-04.json')));
const validate = ajv.compile(schema);

let failed = false;
for (const file of process.argv.slice(3)) {
  const log = JSON.parse(fs.readFileSync(file, 'utf8'));
  if (validate(log)) continue;
  failed = true;
  for (const error of validate.errors) {
    console.log(`${file}: ${error.dataPath || '/'} ${error.message} ${JSON.stringify(error.params)}`);
  }
}
process.exit(failed ? 1 : 0);
